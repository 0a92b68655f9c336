// The program's file dialogs on a program folder whose SQLite database is open in WAL mode:
// while a dialog lists the folder another process reads the database, and afterwards the
// program still reads and writes, its log is still there and other processes see its rows.
// And a personnel query the database refuses is said to have failed. The real window.
#include "../records/RecordFixture.h"
#include "DialectFolder.h"
#include "WindowSession.h"
#include "app/DatabaseLocation.h"
#include "app/ProgramFolder.h"
#include "app/SettingsCommands.h"
#include "app/SystemSettings.h"
#include "personnel/PersonGridModel.h"
#include "personnel/PersonnelArea.h"
#include "photos/PictureDialog.h"
#include "records/RecordsWorkArea.h"

#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace tavrel;

namespace {

constexpr int kListingMs = 20000;
constexpr int kReaderMs = 20000;
constexpr int kDialogTriesLeft = 2000; // 10 ms apart
constexpr int kQueryMs = 20000;
const QString kCountRecords = QStringLiteral("select count(*) from Checkinout");

// Runs the sqlite3 shell on the database, a process of its own; its output, or nothing when
// it did not run to a good end.
std::optional<QString> OutsideRead(const QString& database, const QString& sql) {
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {database, sql});
    if (!shell.waitForFinished(kReaderMs) || shell.exitStatus() != QProcess::NormalExit ||
        shell.exitCode() != 0) {
        qWarning() << "sqlite3:" << shell.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

// What happened while the program's file dialog was up.
struct WhileListed {
    bool shown = false;
    bool listedDatabase = false; // every file of the database was in the listing
    std::optional<QString> outsideCount;
};

// Once a file dialog is the modal window: takes it to `folder` showing every file, waits until
// its listing has taken in every file of the database, has another process read the database
// meanwhile, and cancels it.
void WhileFileDialogLists(const QString& folder, const QString& database, const QString& shot,
                          WhileListed& seen, int triesLeft = kDialogTriesLeft) {
    QTimer::singleShot(10, [=, &seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (triesLeft > 0)
                WhileFileDialogLists(folder, database, shot, seen, triesLeft - 1);
            return;
        }
        seen.shown = true;
        dialog->setNameFilter(QStringLiteral("* (*)"));
        dialog->setDirectory(folder);
        const auto* model = dialog->findChild<QFileSystemModel*>();
        const auto listed = [&] {
            for (const QString& suffix :
                 {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                const QModelIndex index = model->index(database + suffix);
                if (!index.isValid() || model->type(index).isEmpty())
                    return false;
            }
            return true;
        };
        const QDeadlineTimer deadline(kListingMs);
        while (model && !listed() && !deadline.hasExpired())
            QTest::qWait(10);
        seen.listedDatabase = model && listed();
        test::SaveShot(dialog, QStringLiteral("file-dialog-") + shot);
        seen.outsideCount = OutsideRead(database, kCountRecords);
        dialog->reject();
    });
}

// Once the database connection dialog is up: its browse button, then cancelled.
void BrowseInDatabaseDialog(int triesLeft = kDialogTriesLeft) {
    QTimer::singleShot(10, [triesLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* browse = modal && modal->objectName() == QLatin1String("FrmDBLink")
                           ? modal->findChild<QPushButton*>(QStringLiteral("S_Browse"))
                           : nullptr;
        if (!browse) {
            if (triesLeft > 0)
                BrowseInDatabaseDialog(triesLeft - 1);
            return;
        }
        browse->click();
        static_cast<QDialog*>(modal)->reject();
    });
}

using OpenDialog = std::function<void(test::Session& session)>;

} // namespace

Q_DECLARE_METATYPE(OpenDialog)

class TestFileDialogsKeepDatabase : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

    // A fresh program folder's database with the persons and one record of today.
    static bool PrepareFolder(const QString& folder) {
        auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
        return opened.ok() && test::PrepareRecordWorld(*opened.connection) &&
               test::StoreRecord(*opened.connection, test::kPlainUser,
                                 QDateTime::currentDateTime().addSecs(-60));
    }
    // The SQLite file of the folder's database.
    static QString DatabaseFile(const QString& folder) {
        const auto location =
            app::ParseDatabaseLocation(app::LoadSystemSettings(folder).DBConnection, folder);
        return location.location ? location.location->sqliteFile : QString();
    }

    // The personnel grid's query, run afresh; whether it listed and how many persons.
    static std::optional<int> ListPersons(test::Session& session) {
        ui::PersonnelArea& area = session.window->personnelArea();
        QSignalSpy listed(&area, &ui::PersonnelArea::listed);
        area.S_SearchUClick();
        if (!listed.wait(kQueryMs) && listed.isEmpty())
            return std::nullopt;
        if (!listed.constFirst().constFirst().toBool())
            return std::nullopt;
        return area.model().personCount();
    }

private slots:
    void databaseKeptWhileAFileDialogLists_data() {
        QTest::addColumn<OpenDialog>("open");
        QTest::newRow("records export") << OpenDialog([](test::Session& session) {
            ui::RecordsWorkArea& records = session.window->recordsArea();
            records.S_SearchClick();
            QVERIFY(records.isExportEnabled());
            records.S_ExportClick();
        });
        QTest::newRow("person export")
            << OpenDialog([](test::Session& session) { session.button("S_ExportU")->click(); });
        QTest::newRow("person import")
            << OpenDialog([](test::Session& session) { session.button("S_ImportU")->click(); });
        QTest::newRow("database file") << OpenDialog([](test::Session& session) {
            BrowseInDatabaseDialog();
            session.window->settingsCommands()->S_DBClick();
        });
        QTest::newRow("picture") << OpenDialog([](test::Session& session) {
            ui::TFrmPicture picture({}, {}, session.window.get());
            picture.show();
            picture.findChild<QPushButton*>(QStringLiteral("S_Select"))->click();
        });
    }
    void databaseKeptWhileAFileDialogLists() {
        QFETCH(OpenDialog, open);
        QTemporaryDir home;
        const QString folder = app::ResolveProgramFolder(home.path());
        QVERIFY(PrepareFolder(folder));
        const QString database = DatabaseFile(folder);
        QVERIFY(!database.isEmpty());

        test::Session session(folder);
        QVERIFY2(QFileInfo::exists(database + QStringLiteral("-wal")), "not in WAL mode");
        WhileListed seen;
        WhileFileDialogLists(folder, database, QString::fromLatin1(QTest::currentDataTag()), seen);
        open(session);
        QVERIFY(seen.shown);
        QVERIFY(seen.listedDatabase);
        QCOMPARE(seen.outsideCount, std::optional<QString>(QStringLiteral("1")));

        // The log the program writes into is still the database's.
        QVERIFY(QFileInfo::exists(database + QStringLiteral("-wal")));
        QVERIFY(test::StoreRecord(*session.context->database, test::kQuotedUser,
                                  QDateTime::currentDateTime()));
        QCOMPARE(OutsideRead(database, kCountRecords), std::optional<QString>(QStringLiteral("2")));
        // A new connection of the program reads.
        QCOMPARE(ListPersons(session), std::optional<int>(2));
        QVERIFY2(!session.prompter.asked.join(u'|').contains(QStringLiteral("数据库")),
                 qPrintable(session.prompter.asked.join(u'|')));
    }

    // A query the database refuses leaves a message, not an empty grid that says nothing.
    void failedPersonQueryIsShownAsAnError_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << app::SqlDialect::Sqlite;
        QTest::newRow("postgresql") << app::SqlDialect::PostgreSql;
    }
    void failedPersonQueryIsShownAsAnError() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        QTemporaryDir home;
        const QString folder = app::ResolveProgramFolder(home.path());
        QString error;
        QVERIFY2(!test::ConnectFolder(m_databases, dialect, folder, &error).isEmpty(),
                 qPrintable(error));
        QVERIFY(PrepareFolder(folder));

        test::Session session(folder);
        QCOMPARE(ListPersons(session), std::optional<int>(2));
        QVERIFY(test::ExecuteAll(session.context->database->database(),
                                 {QStringLiteral("ALTER TABLE Userinfo RENAME TO UserinfoGone")}));
        ui::PersonnelArea& area = session.window->personnelArea();
        QSignalSpy listed(&area, &ui::PersonnelArea::listed);
        area.S_SearchUClick();
        QTRY_VERIFY_WITH_TIMEOUT(!listed.isEmpty(), kQueryMs);
        QCOMPARE(listed.constFirst().constFirst().toBool(), false);
        QVERIFY2(!session.prompter.asked.isEmpty() &&
                     session.prompter.asked.last().startsWith(
                         QStringLiteral("notice:无法从数据库读取人员列表：")),
                 qPrintable(session.prompter.asked.join(u'|')));
        // With what the database said of the table it did not find.
        QVERIFY2(
            session.prompter.asked.last().contains(QStringLiteral("userinfo"), Qt::CaseInsensitive),
            qPrintable(session.prompter.asked.last()));
        QVERIFY(session.screenshot(QStringLiteral("person-query-failed")));
    }
};

QTEST_MAIN(TestFileDialogsKeepDatabase)
#include "test_file_dialogs_keep_database.moc"
