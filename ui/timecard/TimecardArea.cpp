/*
 * Shows a report over a range and department in a lazy grid, plus an arrivals chart and a presence
 * chart. One BackgroundTask runs either the report or the export. Its worker never touches
 * widgets: each result is posted back to this object with QMetaObject::invokeMethod and handled on
 * the window's thread. received feeds batches to the model and the progress bar. taskEnded
 * restores the bar and buttons, and after a report it also updates the count, columns and charts
 * and shows any notice. m_exporting and m_end, set before and during a task, tell taskEnded which
 * kind of task ended and how.
 */
#include "timecard/TimecardArea.h"

#include "app/ColumnFit.h"
#include "app/DatabaseConnection.h"
#include "app/ExportFile.h"
#include "app/FormTexts.h"
#include "app/MainTexts.h"
#include "app/Prompter.h"
#include "app/Ribbon.h"
#include "personnel/DepartmentTree.h"
#include "records/ExportMessages.h"
#include "records/RecordsWorkArea.h"
#include "timecard/BackgroundTask.h"
#include "timecard/TimecardCharts.h"
#include "timecard/TimecardFields.h"
#include "timecard/TimecardGridModel.h"
#include "timecard/TimecardUiLogging.h"

#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace tavrel::ui {

namespace {

// The export tells the progress bar where it is this often, not after every line.
constexpr int kProgressIntervalMs = 100;
constexpr int kStopButtonWidth = 80;

// The values match the order in which the constructor adds the three tabs.
enum Page { GridPage, ArrivalsPage, PresencePage };

// The files keep the report's own words for a day's state; the grid says them in the
// window's language.
struct StateText {
    timecard::DayState state;
    const char* key;
    const char* text;
};
// applyTexts turns each entry into a hash from the report's own word for the state to the
// window-language text the grid shows.
constexpr StateText kStateTexts[] = {
    {timecard::DayState::Off, "TimecardStateOff", "休息"},
    {timecard::DayState::Absent, "TimecardStateAbsent", "缺勤"},
    {timecard::DayState::Incomplete, "TimecardStateIncomplete", "打卡不全"},
    {timecard::DayState::Present, "TimecardStatePresent", "正常"},
    {timecard::DayState::Late, "TimecardStateLate", "迟到"},
    {timecard::DayState::Early, "TimecardStateEarly", "早退"},
    {timecard::DayState::LateEarly, "TimecardStateLateEarly", "迟到、早退"}};

// QProgressBar takes int, so counts are clamped: a negative count gives 0, and one past INT_MAX
// gives INT_MAX.
int ProgressValue(qsizetype value) {
    return int(std::clamp<qsizetype>(value, 0, INT_MAX));
}

// A name without one of the report's suffixes is written as text.
timecard::ReportFormat FormatOf(const QString& fileName) {
    // The suffix is lowercased first, so "X.CSV" and "x.csv" pick the same format.
    return timecard::ReportFormatNamed(QFileInfo(fileName).suffix().toLower())
        .value_or(timecard::ReportFormat::Txt);
}

QString SaveFilter() {
    QStringList filters;
    for (const records::ExportFormat format :
         {records::ExportFormat::Text, records::ExportFormat::Csv, records::ExportFormat::Xlsx})
        filters << QtFileFilter(records::ExportSaveFilter(format));
    // Qt's file dialogs expect filters separated by ";;"; the order here is the order offered.
    return filters.join(QStringLiteral(";;"));
}

} // namespace

TimecardArea::TimecardArea(ProgramContext& context, Ribbon& ribbon, Prompter& prompter,
                           QWidget* parent)
    : QWidget(parent), m_context(context), m_prompter(prompter),
      m_fields(new TimecardFields(ribbon, this)), m_model(new TimecardGridModel(this)),
      m_grid(new QTableView(this)), m_pages(new QTabWidget(this)),
      m_arrivals(MakeChartView("TimecardArrivals", this)),
      m_presence(MakeChartView("TimecardPresence", this)), m_task(new BackgroundTask(this)),
      m_chooseFile(&ChooseExportFile) {
    setObjectName(QStringLiteral("TimecardArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_pages->setObjectName(QStringLiteral("TimecardPages"));
    m_grid->setObjectName(QStringLiteral("TimecardGrid"));
    m_grid->setModel(m_model);
    // The grid starts with the summary's column count; the model's captions come later from
    // applyTexts.
    SetUpRecordGrid(*m_grid, TimecardGridModel::ColumnCount(timecard::ReportKind::Summary),
                    [](int) { return 0; });
    // Tab texts start empty and are filled by applyTexts at the end of the constructor.
    m_pages->addTab(m_grid, QString());
    m_pages->addTab(m_arrivals, QString());
    m_pages->addTab(m_presence, QString());
    layout->addWidget(m_pages, 1);
    // buildBar must run first, since the next line reaches the bar through m_progress.
    buildBar();
    layout->addWidget(m_progress->parentWidget());
    wireCommands(ribbon);
    connect(m_task, &BackgroundTask::finished, this, &TimecardArea::taskEnded);
    connect(m_fields, &TimecardFields::dayChanged, this, &TimecardArea::showArrivals);
    tabShown();
    applyTexts();
}

TimecardArea::~TimecardArea() {
    // The task ends before the model it hands its batches to.
    delete m_task;
}

void TimecardArea::buildBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("TimecardBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 2);
    m_count = new QLabel(bar);
    m_count->setObjectName(QStringLiteral("T_Count"));
    m_count->setProperty(kNoLanguageTexts, true);
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("T_Progress"));
    // A 0..1 range at value 0 shows an empty bar while idle; startTask switches it to 0..0, the
    // busy indicator.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_stop = new QPushButton(QString::fromUtf8("停止"), bar);
    m_stop->setObjectName(QStringLiteral("T_Stop"));
    m_stop->setMinimumWidth(kStopButtonWidth);
    m_stop->setEnabled(false);
    connect(m_stop, &QPushButton::clicked, this, &TimecardArea::T_StopClick);
    row->addWidget(m_count, 1);
    row->addWidget(m_progress, 2);
    row->addWidget(m_stop);
}

void TimecardArea::wireCommands(Ribbon& ribbon) {
    // ribbon.wire may return null when the ribbon has no such button; nothing is connected then
    // and the null is returned, so every later use of these buttons checks for null.
    const auto onClick = [&ribbon, this](const char* name, auto handler) {
        QToolButton* button = ribbon.wire(QString::fromLatin1(name));
        if (button)
            connect(button, &QToolButton::clicked, this, handler);
        return button;
    };
    onClick("T_Shifts", [this] { emit shiftsRequested(); });
    onClick("T_Arrivals", [this] { T_ArrivalsClick(); });
    onClick("T_Presence", [this] { T_PresenceClick(); });
    // The report and its export need the database.
    if (!m_context.database)
        return;
    m_reportButton = onClick("T_Report", [this] { T_ReportClick(); });
    m_exportButton = onClick("T_Export", [this] { T_ExportClick(); });
    // Export stays off until a report ends with Done (see taskEnded).
    if (m_exportButton)
        m_exportButton->setEnabled(false);
}

bool TimecardArea::busy() const {
    return m_task->running();
}

void TimecardArea::tabShown() {
    // While a task runs, the list is left as it is. If reading the tree fails, the old list stays
    // and only a warning is logged.
    if (!m_context.database || busy())
        return;
    const auto tree = personnel::LoadDepartmentTree(*m_context.database);
    if (tree)
        m_fields->setDepartments(*tree);
    else
        qCWarning(lcTimecardUi) << "the department list cannot be read";
}

void TimecardArea::startTask(std::function<void(const std::atomic<bool>&)> task) {
    m_progress->setRange(0, 0); // busy until the task knows how much there is
    m_progress->setTextVisible(true);
    m_stop->setEnabled(true);
    // Both kinds of task lock out a new report and export until taskEnded turns the buttons back
    // on.
    if (m_reportButton)
        m_reportButton->setEnabled(false);
    if (m_exportButton)
        m_exportButton->setEnabled(false);
    m_task->start(std::move(task));
}

void TimecardArea::T_ReportClick() {
    if (!m_context.database || busy())
        return;
    timecard::ReportRequest request;
    request.from = m_fields->fromEdit()->date();
    request.to = m_fields->toEdit()->date();
    // A reversed range is put right: from the 31st to the 1st becomes from the 1st to the 31st.
    if (request.from > request.to)
        std::swap(request.from, request.to);
    request.deptid = m_fields->department();
    m_model->start(m_fields->kind(), request.from, request.to);
    m_fields->limitDay(request.from, request.to);
    m_pages->setCurrentIndex(GridPage);
    // Clearing m_end keeps showCount and the export check from using the previous run's outcome.
    m_end = {};
    m_persons = 0;
    m_exporting = false;
    showCount();
    fitColumns();
    const app::DatabaseLocation location = m_context.database->location();
    // The observer is copied on the window's thread, so setBatchObserver during a run does not
    // affect the running report.
    const BatchObserver observer = m_observer;
    // The sink's callbacks run on the report's thread. Each posts its work to this object, so
    // m_persons, the model and the bar change only on the window's thread.
    startTask([this, location, request, observer](const std::atomic<bool>& stop) {
        // Counted on the report's thread only, for the observer; the grid's count comes from the
        // model instead.
        qsizetype handed = 0;
        ReportSink sink;
        sink.scoped = [this](qsizetype persons) {
            QMetaObject::invokeMethod(this, [this, persons] {
                m_persons = persons;
                m_model->reserve(persons);
                // Once the number of persons is known, the bar leaves busy mode and counts persons
                // from 0 to that number.
                m_progress->setRange(0, ProgressValue(persons));
                m_progress->setValue(0);
            });
        };
        sink.batch = [this, &handed, &observer](PersonDaysBatch batch) {
            handed += qsizetype(batch.size());
            // The batch is moved into the posted call, so the report's thread keeps no share of
            // it.
            QMetaObject::invokeMethod(this, [this, batch = std::move(batch)] { received(batch); });
            if (observer)
                observer(handed);
        };
        sink.ended = [this](const ReportEnd& end) {
            QMetaObject::invokeMethod(this, [this, end] { m_end = end; });
        };
        RunReport(location, request, stop, sink);
    });
}

void TimecardArea::received(const PersonDaysBatch& batch) {
    m_model->add(batch);
    const auto table = m_model->table();
    // The bar's value is the persons now in the table, against the range set from `scoped`.
    m_progress->setValue(ProgressValue(table ? table->personCount() : 0));
    // A grid scrolled to its end lists what came meanwhile; one that has not been laid out
    // with its first lines yet has nothing to scroll.
    QScrollBar* scroll = m_grid->verticalScrollBar();
    // Only when the view is at its end and the model has more to give is more fetched, so a user
    // reading higher up is not moved.
    if (scroll->maximum() > 0 && scroll->value() == scroll->maximum() && m_model->canFetchMore())
        m_model->fetchMore();
    showCount();
}

void TimecardArea::T_StopClick() {
    // This only asks the task to stop; taskEnded runs when the finished signal arrives. Disabling
    // the button at once rules out a second request.
    m_task->stop();
    m_stop->setEnabled(false);
}

void TimecardArea::taskEnded() {
    m_stop->setEnabled(false);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    if (m_reportButton)
        m_reportButton->setEnabled(true);
    const auto table = m_model->table();
    if (m_exportButton)
        // A stopped or failed report is not offered as the report of its range.
        m_exportButton->setEnabled(table && table->rowCount() > 0 &&
                                   m_end.outcome == ReportEnd::Done);
    // After an export the grid and charts are unchanged, so nothing more is redone, and
    // reportFinished is not emitted.
    if (m_exporting) {
        m_exporting = false;
        return;
    }
    showCount();
    fitColumns();
    refreshCharts();
    // NoDatabase gets the database link notice; UnknownDepartment and Failed are logged and shown
    // with their detail; other outcomes get no notice.
    if (m_end.outcome == ReportEnd::NoDatabase) {
        m_prompter.notice(app::LangText(QStringLiteral("Resource"),
                                        QString::fromLatin1(app::kLinkDbErrorKey),
                                        QString::fromUtf8(app::kLinkDbErrorDefault)));
    } else if (m_end.outcome == ReportEnd::UnknownDepartment ||
               m_end.outcome == ReportEnd::Failed) {
        qCWarning(lcTimecardUi) << "the report failed:" << m_end.detail;
        m_prompter.notice(
            MainText(QStringLiteral("TimecardFailed"), "报表未能生成：%1").arg(m_end.detail));
    }
    emit reportFinished(m_end.outcome);
}

void TimecardArea::showCount() {
    const auto table = m_model->table();
    const qsizetype persons = table ? table->personCount() : 0;
    const qsizetype lines = table ? table->rowCount() : 0;
    // While m_end holds Stopped, the count says the report was stopped and shows what arrived
    // before that.
    const char* key = m_end.outcome == ReportEnd::Stopped ? "TimecardStopped" : "TimecardCount";
    const char* text =
        m_end.outcome == ReportEnd::Stopped ? "已停止：%1 人，%2 行" : "%1 人，%2 行";
    m_count->setText(MainText(QString::fromLatin1(key), text).arg(persons).arg(lines));
}

void TimecardArea::T_ExportClick() {
    const auto table = m_model->table();
    // The same checks that enable the export button are made again here, since this method is
    // public.
    if (busy() || !table || table->rowCount() == 0 || m_end.outcome != ReportEnd::Done)
        return;
    const QString chosen = m_chooseFile(this, m_context.folder, SaveFilter());
    // An empty name means the choice was cancelled.
    if (chosen.isEmpty())
        return;
    // A relative name is taken inside the context's folder; an absolute one keeps its own place.
    QString fileName = QDir(m_context.folder).absoluteFilePath(chosen);
    // A name without a suffix becomes a text file: "march" is saved as "march.txt", and FormatOf
    // then gives Txt.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".txt");
    // A refusal to replace an existing file ends the export before any task starts.
    if (!MayReplaceExportFile(m_prompter, fileName))
        return;
    // This is set before the task starts, so taskEnded and showArrivals already see an export.
    m_exporting = true;
    const timecard::ReportFormat format = FormatOf(fileName);
    startTask([this, table, format, fileName](const std::atomic<bool>& stop) {
        // Worked out once on the export's thread; the bar's range is set with the first update.
        const int maximum = ProgressValue(table->rowCount());
        QElapsedTimer sinceShown;
        sinceShown.start();
        // At most one update is posted per 100 ms. Calls within 100 ms of the start, or of the
        // last update, are dropped, so a short export leaves the bar busy.
        const auto progress = [&](qsizetype written) {
            if (sinceShown.elapsed() < kProgressIntervalMs)
                return;
            sinceShown.restart();
            QMetaObject::invokeMethod(this, [this, written, maximum] {
                m_progress->setRange(0, maximum);
                m_progress->setValue(ProgressValue(written));
            });
        };
        const timecard::WriteTableResult result =
            timecard::WriteReportTable(*table, format, fileName, &stop, progress);
        // The result is handed back to the window's thread, where exportEnded shows the notice.
        QMetaObject::invokeMethod(this, [this, result, fileName] {
            exportEnded(result.ok, result.stopped, result.error, fileName);
        });
    });
}

void TimecardArea::exportEnded(bool ok, bool stopped, const QString& error,
                               const QString& fileName) {
    // A stopped export gets no notice; a failed one shows the writer's error text.
    if (ok)
        m_prompter.notice(records::ExportedMessage(QDir::toNativeSeparators(fileName)));
    else if (!stopped)
        m_prompter.notice(error);
    emit exportFinished(ok, stopped);
}

void TimecardArea::T_ArrivalsClick() {
    // The chart is redrawn for the current day before its page is shown.
    showArrivals();
    m_pages->setCurrentIndex(ArrivalsPage);
}

void TimecardArea::T_PresenceClick() {
    // The presence chart is only drawn by refreshCharts, after a report or a change of language.
    m_pages->setCurrentIndex(PresencePage);
}

void TimecardArea::refreshCharts() {
    showArrivals();
    const auto table = m_model->table();
    // With no table yet, an empty list is drawn.
    ShowPresence(*m_presence,
                 table ? timecard::PresencePerDay(*table) : std::vector<timecard::DayPresence>{},
                 {MainText(QStringLiteral("TimecardPresenceTitle"), "每日应到人员的出勤比例"),
                  MainText(QStringLiteral("TimecardPresenceSeries"), "出勤比例"),
                  MainText(QStringLiteral("TimecardPresenceAxis"), "出勤 (%)")});
}

void TimecardArea::showArrivals() {
    // Not while the report is coming in: the chart counts a whole report.
    if (busy() && !m_exporting)
        return;
    const auto table = m_model->table();
    // limitDay keeps this day inside the last report's range.
    const QDate day = m_fields->dayEdit()->date();
    const QString title =
        MainText(QStringLiteral("TimecardArrivalsTitle"), "%1 的到达人数（首次打卡，每 15 分钟）")
            .arg(day.toString(Qt::ISODate));
    ShowArrivals(*m_arrivals, table ? timecard::ArrivalsPerSlot(*table, day) : std::vector<int>{},
                 // The title says what the bars count; the counts' axis needs no title of its own.
                 {title, MainText(QStringLiteral("TimecardArrivalsSeries"), "到达人数"), {}});
}

void TimecardArea::fitColumns() {
    FitColumns(*m_grid, *m_grid->horizontalHeader(), [](int) { return 0; });
}

void TimecardArea::applyTexts() {
    // The state map is keyed by the report's own word for each state, which the model shows as the
    // window-language text.
    m_fields->applyTexts();
    QHash<QString, QString> states;
    for (const StateText& state : kStateTexts)
        states.insert(timecard::DayStateText(state.state),
                      MainText(QString::fromLatin1(state.key), state.text));
    m_model->setStateTexts(states);
    m_pages->setTabText(GridPage, MainText(QStringLiteral("TimecardPageGrid"), "报表"));
    m_pages->setTabText(ArrivalsPage, MainText(QStringLiteral("TimecardPageArrivals"), "到达分布"));
    m_pages->setTabText(PresencePage, MainText(QStringLiteral("TimecardPagePresence"), "出勤比例"));
    // Captions for both kinds are set, so the grid has its captions whichever kind the next report
    // is.
    for (const auto kind : {timecard::ReportKind::Timecard, timecard::ReportKind::Summary}) {
        QStringList captions;
        for (int column = 0; column < TimecardGridModel::ColumnCount(kind); ++column)
            captions << app::LangText(QStringLiteral("FrmMain"),
                                      TimecardGridModel::CaptionKey(kind, column),
                                      TimecardGridModel::DefaultCaption(kind, column));
        m_model->setCaptions(kind, captions);
    }
    showCount();
    fitColumns();
    // During a report the charts are left alone; taskEnded redraws them when it ends.
    if (!busy())
        refreshCharts();
}

} // namespace tavrel::ui
