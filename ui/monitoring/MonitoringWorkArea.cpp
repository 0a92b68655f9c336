/*
 * Runs the real-time tab. It builds six read-only counter fields in a ribbon group, sets the grid
 * up over MonitorGridModel, and owns a MonitorSession when the engine has record storage. The
 * single-shot m_timer starts each monitoring pass through the engine. Rows the session stores
 * arrive in rowStored, are queued under m_pendingMutex, and are taken into the model in batches by
 * m_appendTimer. A pass counts as ended only after its queued rows are shown, and only then is the
 * next poll timed, while on the real-time tab. The Start and End buttons form an exclusive pair
 * that mirrors m_on and m_starting.
 */
#include "monitoring/MonitoringWorkArea.h"

#include "app/ColumnFit.h"
#include "app/CommandEngine.h"
#include "app/FormTexts.h"
#include "app/MainTexts.h"
#include "app/Ribbon.h"
#include "app/TerminalListModel.h"
#include "monitoring/MonitorGridModel.h"
#include "records/ExportSettingsBar.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace tavrel::ui {
namespace {

Q_LOGGING_CATEGORY(lcMonitoringArea, "tavrel.ui.monitoring")

const QString kFieldsGroup = QStringLiteral("dxBarManager1Bar4");
constexpr int kFieldWidth = 130;
constexpr int kFieldHeight = 22;
// Room beside a time's text: the edit's frame and margins, the grid cell's padding.
constexpr int kTextPadding = 16;
constexpr int kFieldsPerColumn = 3;

struct FieldDesign {
    const char* name;
    const char* caption;
};
constexpr FieldDesign kFields[] = {{"E_Start", "开始时间"},     {"E_End", "结束时间"},
                                   {"E_UserCount", "员工总数"}, {"E_IN", "签到次数"},
                                   {"E_Out", "签退次数"},       {"E_Other", "其它状态次数"}};

QString TimeText(const QDateTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// How wide a whole time is in this font.
int TimeWidth(const QWidget& widget) {
    return widget.fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) +
           kTextPadding;
}

} // namespace

MonitoringWorkArea::MonitoringWorkArea(ProgramContext& context, Ribbon& ribbon,
                                       CommandEngine& engine, TerminalListModel& terminals,
                                       QTableView* grid, QObject* parent)
    : QObject(parent), m_context(context), m_engine(engine), m_terminals(terminals),
      m_ribbon(ribbon), m_grid(grid), m_model(new MonitorGridModel(this)), m_widening(*grid) {
    setObjectName(QStringLiteral("MonitoringWorkArea"));
    m_timer.setObjectName(QStringLiteral("Timer1"));
    // Single-shot, so the next poll is timed only from finishPass and two passes are never started
    // by the timer together.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kPollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &MonitoringWorkArea::poll);
    m_appendTimer.setObjectName(QStringLiteral("rowAppend"));
    // Rows stored within kRowAppendMs of the first one go into the grid as one batch.
    m_appendTimer.setSingleShot(true);
    m_appendTimer.setInterval(kRowAppendMs);
    connect(&m_appendTimer, &QTimer::timeout, this, &MonitoringWorkArea::takeRows);
    buildFields(ribbon);
    buildGrid();

    // Polls store through the engine's own connection; without it there is nothing to start.
    if (m_engine.hasRecordStorage() && m_engine.engineDatabase()) {
        m_session = std::make_unique<monitoring::MonitorSession>(
            *m_engine.engineDatabase(),
            [this](const monitoring::MonitorRow& row, int blockSizeAsked) {
                rowStored(row, blockSizeAsked);
                return true; // the grid always takes it
            });
        m_start = ribbon.wire(QStringLiteral("S_Start"));
        m_end = ribbon.button(QStringLiteral("S_End"));
    }
    if (m_start && m_end) {
        // Two-state buttons of one group: exactly one of them is down.
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        for (QToolButton* button : {m_start, m_end}) {
            button->setCheckable(true);
            group->addButton(button);
        }
        connect(m_start, &QToolButton::clicked, this, &MonitoringWorkArea::S_StartClick);
        connect(m_end, &QToolButton::clicked, this, &MonitoringWorkArea::S_EndClick);
        showState();
    }
}

MonitoringWorkArea::~MonitoringWorkArea() = default;

void MonitoringWorkArea::buildFields(Ribbon& ribbon) {
    QGroupBox* group = ribbon.group(kFieldsGroup);
    auto* fields = new QWidget(group);
    fields->setObjectName(QStringLiteral("MonitoringFields"));
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    int at = 0;
    for (const FieldDesign& design : kFields) {
        auto* edit = new QLineEdit(fields);
        edit->setObjectName(QString::fromLatin1(design.name));
        edit->setReadOnly(true);
        edit->setFixedSize(kFieldWidth, kFieldHeight);
        QLabel* caption = RibbonCaption(edit, design.caption, fields);
        // Three fields per column pair: at 3 (E_IN) goes to row 0 with its caption in column 2 and
        // its edit in column 3.
        const int row = at % kFieldsPerColumn;
        const int column = 2 * (at / kFieldsPerColumn);
        grid->addWidget(caption, row, column);
        grid->addWidget(edit, row, column + 1);
        m_fields.append({caption, edit});
        ++at;
    }
    // The edits exist even without the ribbon group, so field() still finds them.
    if (group && group->layout())
        group->layout()->addWidget(fields);
    else
        qCWarning(lcMonitoringArea) << "the ribbon has no group" << kFieldsGroup;
}

void MonitoringWorkArea::buildGrid() {
    m_grid->setModel(m_model);
    // The rows keep their time order as they arrive; the grid sorts nothing itself.
    SetUpRecordGrid(*m_grid, MonitorGridModel::ColumnCount, &MonitorGridModel::DesignWidth);
    m_grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: silver; }"));
    m_grid->setColumnHidden(MonitorGridModel::AttFlagColumn, true);
}

// Looks the edit up by object name and returns null for an unknown name. Callers pass names from
// kFields and use the result directly.
QLineEdit* MonitoringWorkArea::field(const QString& name) const {
    for (const auto& [caption, edit] : m_fields)
        if (edit->objectName() == name)
            return edit;
    return nullptr;
}

void MonitoringWorkArea::applyTexts() {
    // The language's font decides how wide a whole time is.
    for (const auto& [caption, edit] : m_fields) {
        ApplyRibbonCaption(caption, edit, false);
        // At least 130 px, and wider when the language's font needs more room for a whole time
        // plus padding.
        edit->setFixedWidth(std::max(kFieldWidth, TimeWidth(*edit)));
    }
    for (int column = 0; column < MonitorGridModel::ColumnCount; ++column)
        m_model->setCaption(
            column, app::LangText(QStringLiteral("FrmMain"),
                                  MonitorGridModel::ColumnName(column) + QStringLiteral(".Caption"),
                                  MonitorGridModel::DefaultCaption(column)));
    m_model->languageChanged();
    fitColumns(ColumnFit::Exact);
    // Widths measured with the old texts and font no longer hold, so the widening starts afresh.
    m_widening.forget();
}

void MonitoringWorkArea::fitColumns(ColumnFit fit) {
    FitColumns(
        *m_grid, *m_grid->horizontalHeader(),
        [this](int column) {
            const int designed = MonitorGridModel::DesignWidth(column);
            // The date column is never narrower than a whole time in the grid's own font.
            return column == MonitorGridModel::UdateColumn ? std::max(designed, TimeWidth(*m_grid))
                                                           : designed;
        },
        fit);
}

void MonitoringWorkArea::showState() {
    // Start is enabled only when monitoring is off and no start is pending, and End only while it
    // is on. Checking one button unchecks the other through the exclusive group.
    m_start->setEnabled(!m_on && !m_starting);
    m_end->setEnabled(m_on);
    (m_on ? m_start : m_end)->setChecked(true);
}

void MonitoringWorkArea::showCounts() {
    const monitoring::MonitorCounts counts = m_session->counts();
    field(QStringLiteral("E_IN"))->setText(QString::number(counts.signIn));
    field(QStringLiteral("E_Out"))->setText(QString::number(counts.signOut));
    field(QStringLiteral("E_Other"))->setText(QString::number(counts.other));
}

void MonitoringWorkArea::S_StartClick() {
    if (!m_session || m_on || m_starting)
        return;
    // The return value tells whether a start is under way; the callback reports the result.
    m_starting = m_engine.startMonitoring(*m_session, this, [this](bool started) {
        m_starting = false;
        m_on = started;
        // A failed start leaves monitoring off and resets the buttons.
        if (!started) {
            showState();
            return;
        }
        showState();
        field(QStringLiteral("E_Start"))->setText(TimeText(m_session->startTime()));
        field(QStringLiteral("E_End"))->clear();
        field(QStringLiteral("E_UserCount"))->setText(QString::number(m_session->userCount()));
        showCounts();
        // The first poll comes kPollIntervalMs after the start.
        m_timer.start();
        emit startedChanged(true);
    });
    // While the start is pending, Start is disabled so a second click cannot begin another.
    if (m_starting)
        showState();
}

void MonitoringWorkArea::S_EndClick() {
    if (!m_on)
        return;
    // Clearing m_on first makes poll return and keeps finishPass from re-arming the timer for a
    // pass still running.
    m_on = false;
    m_timer.stop();
    m_session->end();
    showState();
    field(QStringLiteral("E_End"))->setText(TimeText(m_session->endTime()));
    emit startedChanged(false);
}

void MonitoringWorkArea::tabChanged(int tab) {
    // Coming back to the real-time tab resumes polling if monitoring is on.
    if (tab == Ribbon::RealTimeTab) {
        if (m_on)
            m_timer.start();
        return;
    }
    // Leaving the tab ends monitoring. S_EndClick does nothing when it is already off, and the
    // timer is stopped in either case.
    S_EndClick();
    m_timer.stop();
}

void MonitoringWorkArea::poll() {
    // The pass reports its end; a refused one (a job still running) waits for the next tick.
    if (!m_on)
        return;
    // If the engine refuses to start a pass, passDone runs at once so the timer is armed for the
    // next tick.
    if (!m_engine.startMonitorPass(*m_session, m_terminals.items(), this, [this] { passDone(); }))
        passDone();
}

void MonitoringWorkArea::passDone() {
    // Whatever the pass stored is shown before its end is reported and the next one timed;
    // rows that still wait are taken by the append timer, in a window turn of their own.
    bool rowsWaiting = false;
    {
        const std::lock_guard lock(m_pendingMutex);
        rowsWaiting = m_takeQueued;
    }
    // takeRows checks this flag and finishes the pass once the waiting rows are in the grid.
    m_passEnding = true;
    if (!rowsWaiting)
        finishPass();
}

void MonitoringWorkArea::finishPass() {
    m_passEnding = false;
    if (m_on && m_ribbon.tabs()->currentIndex() == Ribbon::RealTimeTab)
        m_timer.start();
    emit passEnded();
}

void MonitoringWorkArea::rowStored(const monitoring::MonitorRow& row, int blockSizeAsked) {
    // The observer sees each row as it is stored, before it is queued and without the lock held.
    if (m_storedObserver)
        m_storedObserver(row);
    const std::lock_guard lock(m_pendingMutex);
    m_pending.emplace_back(row, blockSizeAsked);
    // A take is already queued, and it will collect this row as well.
    if (m_takeQueued)
        return;
    // The rows stored from now until the timer fires go into the grid together. Queued
    // before the pass's end, so that the timer runs when the window learns of that end.
    m_takeQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { m_appendTimer.start(); }, Qt::QueuedConnection);
}

void MonitoringWorkArea::takeRows() {
    // Swapping under the lock lets rowStored keep queuing while the grid is filled without holding
    // the mutex.
    std::vector<std::pair<monitoring::MonitorRow, int>> arrived;
    {
        const std::lock_guard lock(m_pendingMutex);
        arrived.swap(m_pending);
        m_takeQueued = false;
    }
    if (!arrived.empty())
        showRows(arrived);
    // The pass's end is reported only after its last rows are shown.
    if (m_passEnding)
        finishPass();
}

void MonitoringWorkArea::showRows(
    const std::vector<std::pair<monitoring::MonitorRow, int>>& arrived) {
    const QScrollBar* scroll = m_grid->verticalScrollBar();
    // Taken before insertion: only a grid already scrolled to the bottom follows the new rows, and
    // one scrolled up keeps its place.
    const bool atEnd = scroll->value() == scroll->maximum();
    std::vector<monitoring::MonitorRow> rows;
    rows.reserve(arrived.size());
    for (const auto& [row, blockSizeAsked] : arrived) {
        rows.push_back(row);
        // The grid keeps no pictures; the notices have theirs.
        rows.back().picture.clear();
    }
    const auto placed = m_model->addRows(std::move(rows));
    if (atEnd)
        m_grid->scrollToBottom();
    // Names and texts longer than the designed widths are shown whole; a column the user
    // widened stays so.
    for (const auto& [first, count] : placed)
        m_widening.widenFor(first, count);
    showCounts();
    // Listeners receive the rows as stored, pictures included, with the block size that was asked.
    for (const auto& [row, blockSizeAsked] : arrived)
        emit recordArrived(row, blockSizeAsked);
}

} // namespace tavrel::ui
