#pragma once

// The records tab's test rig: a program folder with stored records, and the window's parts
// the records tab works with, put together as the main window does.
#include "../app/PostgresCluster.h"
#include "../records/RecordFixture.h"
#include "DialogFixture.h"
#include "RecordingPrompter.h"
#include "app/CommandEngine.h"
#include "app/DatabaseTransaction.h"
#include "app/InfoPane.h"
#include "app/ProgramFolder.h"
#include "app/ProgramStart.h"
#include "app/Ribbon.h"
#include "app/StatusArea.h"
#include "app/SystemSettings.h"
#include "app/TerminalListModel.h"
#include "app/WindowOperationView.h"
#include "records/ExportSettingsBar.h"
#include "records/FieldCheckList.h"
#include "records/RecordGridModel.h"
#include "records/RecordsWorkArea.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tavrel;
using ui::RecordGridModel;

namespace records_test {

constexpr int kJobTimeoutMs = 20000;
constexpr int kManyPeople = 40;
constexpr int kManyRecords = 1200; // more than two chunks of the grid
const QDate kManyFrom(2023, 1, 1);
const QDate kManyTo(2023, 1, 31);
const QDate kDay(2024, 3, 5);

QDateTime At(const QDate& day, int hour, int minute, int second) {
    return QDateTime(day, QTime(hour, minute, second));
}

// The fields' state as a test sets it; everything not named keeps the default.
struct FieldValues {
    int format = 0;
    unsigned mask = 45;
    QString datePattern = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    QString idWidth = QStringLiteral("6");
    int separator = 5; // Tab
    QString separatorCount = QStringLiteral("1");
};

// The window's parts the records tab works with, put together as the main window does: the
// ribbon over the work area, the status bar below, an engine reporting through the window's
// operation view.
struct Rig {
    test::RecordingPrompter prompter;
    std::unique_ptr<ui::ProgramContext> context;
    std::unique_ptr<QWidget> host;
    ui::Ribbon* ribbon = nullptr;
    ui::StatusArea* status = nullptr;
    ui::InfoPane* info = nullptr;
    ui::TerminalListModel* terminals = nullptr;
    std::unique_ptr<ui::WindowOperationView> view;
    std::unique_ptr<ui::CommandEngine> engine; // destroyed first: it waits for a running job
    ui::RecordsWorkArea* area = nullptr;
    QStringList chooserCalls; // the folder and filter the save dialog was opened with
    QString chosenName;       // what the save dialog answers; empty: cancelled

    explicit Rig(const QString& folder) {
        context = ui::StartProgram(folder, QSize(1280, 1024), prompter);
        host = std::make_unique<QWidget>();
        host->resize(1100, 560);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        ribbon = new ui::Ribbon(host.get());
        layout->addWidget(ribbon);
        info = new ui::InfoPane(host.get());
        info->hide();
        terminals = new ui::TerminalListModel(host.get());
        status = new ui::StatusArea(host.get());
        view = std::make_unique<ui::WindowOperationView>(
            host.get(),
            ui::OperationDisplay{info, status, terminals,
                                 [this](engine::Controls controls, bool enabled) {
                                     if (controls.testFlag(engine::Control::Ribbon))
                                         ribbon->setEnabled(enabled);
                                 }},
            prompter);
        engine = std::make_unique<ui::CommandEngine>(*context, *view);
        QObject::connect(status, &ui::StatusArea::stopClicked, host.get(),
                         [this] { engine->stopClicked(); });
        area = new ui::RecordsWorkArea(*context, *ribbon, *engine, prompter, host.get());
        layout->addWidget(area, 1);
        layout->addWidget(status);
        area->setSaveFileChooser(
            [this](QWidget*, const QString& startFolder, const QString& filter) {
                chooserCalls << startFolder << filter;
                return chosenName;
            });
        ribbon->tabs()->setCurrentIndex(ui::Ribbon::RecordsTab);
    }

    QToolButton* button(const char* name) const {
        return ribbon->button(QString::fromLatin1(name));
    }
    ui::ExportSettingsBar& fields() const { return area->exportSettings(); }

    bool query(const QDate& from, const QDate& to) {
        area->fromEdit()->setDate(from);
        area->toEdit()->setDate(to);
        QSignalSpy queried(area, &ui::RecordsWorkArea::queried);
        button("S_Search")->click();
        return queried.size() == 1 && queried.first().first().toBool();
    }

    void setFields(const FieldValues& values) const {
        fields().formatList()->setCurrentIndex(values.format);
        fields().fieldList()->setMask(values.mask);
        fields().datePatternList()->setEditText(values.datePattern);
        fields().idWidthEdit()->setText(values.idWidth);
        fields().separatorList()->setCurrentIndex(values.separator);
        fields().separatorCountEdit()->setText(values.separatorCount);
    }

    // Clicks S_Export and waits until the engine is done and the notice has been shown;
    // false when nothing started or the job did not end in time.
    bool exportAndWait(QList<QVariant>* finished = nullptr) {
        QSignalSpy spy(area, &ui::RecordsWorkArea::exportFinished);
        button("S_Export")->click();
        if (!spy.wait(kJobTimeoutMs))
            return false;
        if (!engine->waitIdle(kJobTimeoutMs))
            return false;
        QCoreApplication::processEvents(); // the engine's last reports to the window
        if (finished)
            *finished = spy.first();
        return true;
    }

    QStringList gridColumn(int column) const {
        QStringList values;
        const RecordGridModel& model = area->model();
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.index(row, column).data().toString();
        return values;
    }
};

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Encoded(const QString& text) {
    // The export's code page until the user chooses another.
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

bool InsertPeople(const QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                                      "values(?,?,1,'Operator')")))
        return false;
    for (int person = 0; person < kManyPeople; ++person) {
        query.addBindValue(QString::number(2001 + person));
        query.addBindValue(QStringLiteral("Person %1").arg(person));
        if (!query.exec())
            return false;
    }
    return true;
}

// kManyRecords records in January 2023, one every half hour, the people taking turns.
bool StoreManyRecords(const app::DatabaseConnection& connection) {
    const QSqlDatabase db = connection.database();
    app::DatabaseTransaction transaction(db);
    if (!InsertPeople(db))
        return false;
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("Insert into Checkinout(Userid,CheckTime,CheckType,"
                                      "Sensorid,WorkType,AttFlag) values(?,?,'I','1',0,9)")))
        return false;
    const QDateTime first = At(kManyFrom, 0, 0, 0);
    for (int i = 0; i < kManyRecords; ++i) {
        query.addBindValue(QString::number(2001 + i % kManyPeople));
        query.addBindValue(app::DatabaseTimeText(first.addSecs(qint64(i) * 30 * 60)));
        if (!query.exec())
            return false;
    }
    return transaction.commit();
}

QStringList Lines(const QByteArray& bytes) {
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Fills a fresh program folder with the records every records-tab test reads; statusI gets the
// status text of status "I".
inline void PrepareRecordsFolder(const QString& folder, QString& statusI) {
    auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
    QVERIFY2(opened.ok(), qPrintable(opened.error));
    const app::DatabaseConnection& db = *opened.connection;
    QVERIFY(test::PrepareRecordWorld(db));
    // Range 2024-03-05 .. 2024-03-07 and its edges.
    QVERIFY(test::StoreRecord(db, test::kPlainUser, At(QDate(2024, 3, 4), 23, 59, 59)));
    QVERIFY(test::StoreRecord(db, test::kPlainUser, At(kDay, 8, 7, 9)));
    QVERIFY(test::StoreRecord(db, test::kQuotedUser, At(QDate(2024, 3, 6), 17, 0, 0),
                              QStringLiteral("O")));
    QVERIFY(test::StoreRecord(db, test::kQuotedUser, At(QDate(2024, 3, 8), 0, 0, 0)));
    QVERIFY(test::StoreRecord(db, test::kPlainUser, At(QDate(2024, 3, 8), 0, 0, 1)));
    QVERIFY(StoreManyRecords(db));
    QSqlQuery status(db.database());
    QVERIFY(status.exec(QStringLiteral("Select StatusText from Status where StatusChar='I'")));
    QVERIFY(status.next());
    statusI = status.value(0).toString();
}

// What every records-tab test class starts from: the program folder with its records, the
// folder exports go to, and a PostgreSQL server when a test asks for one.
class RecordsTestCase : public QObject {
protected:
    QTemporaryDir m_home;
    QString m_folder;
    QTemporaryDir m_out;
    QString m_statusI; // the status text of status "I"
    test::TestDatabases m_databases;

    QString outPath(const QString& name) const { return QDir(m_out.path()).filePath(name); }
    void prepareFolder() {
        QVERIFY(m_home.isValid() && m_out.isValid());
        m_folder = app::ResolveProgramFolder(m_home.path());
        PrepareRecordsFolder(m_folder, m_statusI);
    }
};

} // namespace records_test

Q_DECLARE_METATYPE(records_test::FieldValues)
