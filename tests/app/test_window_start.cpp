// The desktop program's start-up on an old database: the same database steps as tavrel-cli,
// with what the upgrade did shown to the user in a notice.
#include "RecordingPrompter.h"
#include "app/DatabaseConnection.h"
#include "app/ProgramFolder.h"
#include "app/ProgramStart.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrel;

class TestWindowStart : public QObject {
    Q_OBJECT

private slots:
    void oldDatabaseIsUpgradedAndReported() {
        // One temporary folder holds the database file and is also the program folder handed to
        // the start-up, so start-up works on the database created below.
        QTemporaryDir home;
        {
            // The inner block ends before StartProgram runs, so this connection and its query are
            // gone before start-up opens the same file.
            auto opened =
                app::OpenDatabase(QStringLiteral("sqlite:") +
                                      QDir(home.path()).filePath(QStringLiteral("Viz2003.db")),
                                  home.path());
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            QSqlQuery query(opened.connection->database());
            QVERIFY(query.exec(QStringLiteral(
                "CREATE TABLE Checkinout (Userid varchar(20), CheckTime datetime, CheckType "
                "varchar(2), Sensorid varchar(10), WorkType integer, AttFlag integer, Checked "
                "boolean)")));
            // Two identical rows make exactly one duplicate, so the upgrade is expected to report
            // one removed record: 2 copies, 1 kept, 1 deleted.
            for (int copy = 0; copy < 2; ++copy) {
                QVERIFY(query.exec(QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime) "
                                                  "VALUES ('7', '2012-05-01 08:00:00')")));
            }
        }
        test::RecordingPrompter prompter;
        const auto context =
            ui::StartProgram(app::ResolveProgramFolder(home.path()), QSize(1024, 768), prompter,
                             [](const QString&, app::RibbonStyle) { return true; });
        QVERIFY(context->database);
        // The prompter records every question it was asked; the only one expected is the notice
        // carrying the count of removed duplicates, which is 1 here.
        QCOMPARE(prompter.asked,
                 QStringList{QStringLiteral("notice:数据库升级时删除的重复考勤记录数：1")});
        QVERIFY(context->statuses);
        QCOMPARE(context->statuses->entry(15)->statusChar, QStringLiteral("15"));
        QSqlQuery query(context->database->database());
        // Only success is checked: V_Record has to exist once start-up has brought the old
        // database up to date.
        QVERIFY(query.exec(QStringLiteral("Select count(*) from V_Record")));
    }
};

QTEST_MAIN(TestWindowStart)
#include "test_window_start.moc"
