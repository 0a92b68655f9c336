#include "MainWindow.h"

#include "ColourScheme.h"
#include "FormTexts.h"
#include "InfoPane.h"
#include "QtTranslations.h"
#include "QuickAccessBar.h"
#include "Ribbon.h"
#include "SettingsCommands.h"
#include "StatusArea.h"
#include "TerminalArea.h"
#include "WorkAreas.h"
#include "app/ActiveLanguage.h"
#include "app/LanguageFiles.h"
#include "app/TerminalRegistry.h"
#include "audit/AuditTrail.h"
#include "engine/Handlers.h"
#include "fleet/FleetDock.h"
#include "monitoring/MonitoringWorkArea.h"
#include "notice/RecordNotices.h"
#include "personnel/PermissionCommands.h"
#include "personnel/PersonEditorCommands.h"
#include "personnel/PersonnelArea.h"
#include "personnel/PersonnelCommands.h"
#include "records/AuditDock.h"
#include "records/RecordsWorkArea.h"
#include "schedule/ScheduleCommands.h"
#include "settings/BellDoorCommands.h"
#include "settings/MessagesCommand.h"
#include "settings/NetworkCommand.h"
#include "settings/ParametersCommand.h"
#include "settings/StatusListCommand.h"
#include "terminal/UnitInfoCommand.h"
#include "timecard/ShiftAssignCommands.h"
#include "timecard/ShiftHolidayDialog.h"
#include "timecard/TimecardArea.h"
#include "voice/EspeakSpeaker.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {

Q_LOGGING_CATEGORY(lcWindow, "tavrel.ui.window")

const QString kSection = QStringLiteral("FrmMain");
constexpr char kDesignCaption[] = "Tavrel 通讯软件";
// How often a close looks whether the engine thread has ended its job.
constexpr int kEngineEndPollMs = 20;

// Runs the window's events but the user's (no click starts anything) until `done` holds or
// the time is up; whether `done` held.
bool WaitPainting(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(kEngineEndPollMs);
    limit.start(timeoutMs);
    if (!done())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

} // namespace

TFrmMain::TFrmMain(ProgramContext& context, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_prompter(prompter),
      m_voice(m_voiceText, [] { return voice::MakeEspeakSpeaker(); }) {
    setObjectName(QStringLiteral("FrmMain"));
    // What this process changes is the window's doing in the audit trail.
    audit::SetAuditProgram(QStringLiteral("window"));
    setWindowTitle(QString::fromUtf8(kDesignCaption));
    buildLayout();

    m_terminals->model().setItems(m_context.terminals);
    m_view = std::make_unique<WindowOperationView>(
        this,
        OperationDisplay{&m_workAreas->infoPane(), m_status, &m_terminals->model(),
                         [this](engine::Controls controls, bool enabled) {
                             setControlsEnabled(controls, enabled);
                         }},
        m_prompter);
    m_engine = std::make_unique<CommandEngine>(m_context, *m_view);
    m_records = new RecordsWorkArea(m_context, *m_ribbon, *m_engine, m_prompter, m_workAreas);
    m_workAreas->setRecordArea(m_records);
    m_personnel = new PersonnelArea(m_context, *m_ribbon, m_prompter, m_workAreas);
    m_workAreas->setPersonnelArea(m_personnel);
    m_timecard = new TimecardArea(m_context, *m_ribbon, m_prompter, m_workAreas);
    m_workAreas->setTimecardArea(m_timecard);
    connect(m_timecard, &TimecardArea::shiftsRequested, this, [this] {
        if (m_context.database)
            OpenShiftHolidayDialog(this, *m_context.database, m_prompter);
    });
    m_personnelCommands = new PersonnelCommands(
        m_context, *m_ribbon, *m_engine, m_terminals->model(), *m_personnel, m_prompter, this);
    new PermissionCommands(m_context, *m_ribbon, *m_personnel, m_prompter, this);
    new ShiftAssignCommands(m_context, *m_personnel, m_prompter, this);
    new PersonEditorCommands(m_context, *m_ribbon, *m_personnel, m_terminals->model(), *m_status,
                             m_prompter, this);
    m_monitoring = new MonitoringWorkArea(m_context, *m_ribbon, *m_engine, m_terminals->model(),
                                          m_workAreas->realTimeGrid(), this);
    buildDocks();
    wireCommands();
    applyStartSettings();
    applyDeviceProfile();
    wireNoticesAndSchedule();
}

TFrmMain::~TFrmMain() = default;

InfoPane& TFrmMain::infoPane() const {
    return m_workAreas->infoPane();
}

void TFrmMain::buildLayout() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ribbon = new Ribbon(central);
    layout->addWidget(m_ribbon);

    m_splitter = new QSplitter(Qt::Vertical, central);
    m_splitter->setObjectName(QStringLiteral("cxSplitter1"));
    m_terminals = new TerminalArea(m_splitter);
    m_workAreas = new WorkAreas(m_splitter);
    m_splitter->addWidget(m_terminals);
    m_splitter->addWidget(m_workAreas);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter, 1);
    setCentralWidget(central);

    m_status = new StatusArea(this);
    setStatusBar(m_status);
}

// The fleet's health on the terminal tab and the audit trail on the records tab, each in a
// dock of its own under the work areas, where the ribbon keeps its width; the trail has dates
// of its own, apart from the record query's.
void TFrmMain::buildDocks() {
    m_fleet = new FleetDock(m_context.database.get(), this);
    addDockWidget(Qt::BottomDockWidgetArea, m_fleet);
    m_audit = new AuditDock(m_context.database.get(), this);
    addDockWidget(Qt::BottomDockWidgetArea, m_audit);
    showDocksForTab(m_ribbon->tabs()->currentIndex());
}

void TFrmMain::showDocksForTab(int tab) {
    if (tab == Ribbon::TerminalsTab && m_fleetStale)
        refreshFleet();
    m_fleet->setVisible(tab == Ribbon::TerminalsTab);
    m_audit->setVisible(tab == Ribbon::RecordsTab);
}

// `LoadSystemSettings`' share of the window: scheme, size, docking and language.
void TFrmMain::applyStartSettings() {
    changeStyle(m_context.window.style);
    resize(m_context.window.size.isValid() ? m_context.window.size
                                           : QSize(kDesignWidth, kDesignHeight));
    // At the top-left corner of the screen, not where the platform would put a new window.
    if (const QScreen* shownOn = screen())
        move(shownOn->availableGeometry().topLeft());
    dockTerminalList(m_context.window.viewAtTop.value_or(true));
    for (const auto& [dock, place] :
         {std::pair{static_cast<ReadOnlyTableDock*>(m_fleet), m_context.window.fleetDock},
          std::pair{static_cast<ReadOnlyTableDock*>(m_audit), m_context.window.auditDock}}) {
        dock->setUnfoldedHeight(place.height);
        dock->setUnfolded(place.unfolded);
    }
    if (m_context.window.viewAtTop && m_context.window.viewLength > 0) {
        const int whole = *m_context.window.viewAtTop ? height() : width();
        m_splitter->setSizes(
            {m_context.window.viewLength, std::max(whole - m_context.window.viewLength, 0)});
    }

    QuickAccessBar& quickAccess = m_ribbon->quickAccess();
    quickAccess.setLanguages(app::ListLanguageFiles(m_context.folder));
    connect(&quickAccess, &QuickAccessBar::languageChosen, this, &TFrmMain::changeLanguage);
    connect(&quickAccess, &QuickAccessBar::styleChosen, this, &TFrmMain::changeStyle);
    if (!quickAccess.selectLanguage(m_context.window.language)) {
        // No file of that name: the built-in texts.
        app::SetActiveLanguage(std::make_shared<app::LanguageTexts>());
        applyTexts();
    }
}

void TFrmMain::applyDeviceProfile() {
    const qint32 deviceType = m_context.settings.DeviceType;
    m_terminals->setDeviceType(deviceType);
    if (deviceType == 2 || deviceType == 3) {
        for (const char* name : {"S_SetRing", "S_SetGroup"})
            m_ribbon->button(QString::fromLatin1(name))->setVisible(false);
    }
    if (deviceType == 1)
        m_ribbon->button(QStringLiteral("S_DownFP"))->setVisible(false);
}

void TFrmMain::wireCommands() {
    const auto onClick = [this](const char* name, auto handler) {
        if (QToolButton* button = m_ribbon->wire(QString::fromLatin1(name)))
            connect(button, &QToolButton::clicked, this, handler);
    };
    onClick("S_SyncTime", [this] { runBatch(engine::SyncTimeHandler()); });
    onClick("S_Init", [this] { runBatch(engine::InitialiseHandler()); });
    // Record commands need the engine's own database connection.
    if (m_engine->hasRecordStorage()) {
        using Command = CommandEngine::RecordCommand;
        onClick("S_ReadNewRec", [this] { runRecords(Command::ReadNew); });
        onClick("S_ReadRec", [this] { runRecords(Command::ReadAll); });
        onClick("S_DelRec", [this] { runRecords(Command::Clear); });
    }
    if (m_context.database) {
        m_registry = new RegistryCommands(*m_context.database, m_terminals->model(), *m_engine,
                                          m_prompter, this);
        onClick("S_AddC", [this] { m_registry->S_AddCClick(); });
        onClick("S_ModifyC", [this] { m_registry->S_ModifyCClick(); });
        onClick("S_DelC", [this] { m_registry->S_DelCClick(); });
    }
    wireApplicationMenu();

    m_unitInfo = new UnitInfoCommand(*m_engine, m_terminals->model(), m_prompter,
                                     m_context.settings.DeviceType, this);
    connect(m_terminals, &TerminalArea::unitInfoRequested, this, [this](int row) {
        if (!operationBusy())
            m_unitInfo->start(row);
    });
    // A dialog that holds a terminal has its health (the counts it read) written when it lets
    // the terminal go, after the job that took it has ended: the dock shows it then.
    connect(m_unitInfo, &UnitInfoCommand::finished, this, &TFrmMain::refreshFleet);
    wireSettingsDialogs();
    m_bellDoor =
        new BellDoorCommands(*m_engine, m_terminals->model(), m_prompter, m_context.folder, this);
    onClick("S_SetRing", [this] { m_bellDoor->S_SetRingClick(); });
    onClick("S_SetGroup", [this] { m_bellDoor->S_SetGroupClick(); });
    // The message list names its persons from the database.
    if (m_context.database) {
        m_messages = new MessagesCommand(*m_engine, m_terminals->model(), *m_context.database,
                                         m_prompter, this);
        connect(m_terminals->addSelectedCommand("S_Message"), &QAction::triggered, this, [this] {
            if (!operationBusy())
                m_messages->start(m_terminals->selectedRow());
        });
        connect(m_messages, &MessagesCommand::finished, this, &TFrmMain::refreshFleet);
    }
    connect(m_status, &StatusArea::stopClicked, this, [this] {
        if (m_engine)
            m_engine->stopClicked();
    });
    connect(m_terminals, &TerminalArea::floorChosen, this, &TFrmMain::showFloor);
    connect(m_terminals, &TerminalArea::openDoorRequested, this,
            [this](int row) { runSelected(engine::OpenDoorHandler(), row); });
    connect(m_terminals, &TerminalArea::clearAdministratorsRequested, this,
            [this](int row) { runSelected(engine::ClearAdministratorsHandler(), row); });
    connect(m_terminals, &TerminalArea::dockRequested, this, &TFrmMain::dockTerminalList);
    connect(m_ribbon, &Ribbon::tabChanged, this, &TFrmMain::tabChanged);
}

void TFrmMain::wireApplicationMenu() {
    m_settingsCommands = new SettingsCommands(m_context, *m_engine, m_prompter, this);
    const auto onTrigger = [this](const char* name, auto handler) {
        if (QAction* entry = m_ribbon->menuEntry(QString::fromLatin1(name))) {
            entry->setEnabled(true);
            connect(entry, &QAction::triggered, this, handler);
        }
    };
    onTrigger("S_BaseSet", [this] { m_settingsCommands->S_BaseSetClick(); });
    onTrigger("S_OP", [this] { m_settingsCommands->S_OPClick(); });
    onTrigger("S_DB", [this] { m_settingsCommands->S_DBClick(); });
    // A new database takes a new start; nothing of this one is saved.
    connect(m_settingsCommands, &SettingsCommands::endProgram, this,
            [] { QCoreApplication::exit(0); });
    onTrigger("S_Exit", [this] { close(); });
}

// The notices and the voice of monitoring, and scheduled download; like the rest of the
// start-up after the database, nothing of it without one but the speech switch.
void TFrmMain::wireNoticesAndSchedule() {
    connect(m_settingsCommands, &SettingsCommands::speechSwitched, this, [this](bool on) {
        if (on)
            m_voice.start();
        else
            m_voice.stop();
    });
    if (!m_context.database)
        return;
    m_notices = new RecordNotices(m_context.folder, m_context.settings, m_voiceText, this);
    m_voiceText.clear();
    connect(m_monitoring, &MonitoringWorkArea::recordArrived, m_notices,
            &RecordNotices::recordArrived);
    if (m_context.settings.EnableTTS)
        m_voice.start();
    m_schedule = new ScheduleCommands(m_context, *m_engine, m_terminals->model(), m_prompter, this);
    // A scheduled time that comes while monitoring is on is skipped, as during any operation.
    m_schedule->setMonitoringTest([this] { return m_monitoring->monitoring(); });
    if (QAction* entry = m_ribbon->menuEntry(QStringLiteral("S_AutoDown"))) {
        entry->setEnabled(true);
        connect(entry, &QAction::triggered, m_schedule, &ScheduleCommands::S_AutoDownClick);
        // The next time the records are fetched by themselves, in the status bar while the
        // command is pointed at.
        const auto showNext = [this, entry] {
            entry->setStatusTip(m_schedule->nextDownloadText());
        };
        connect(m_schedule, &ScheduleCommands::nextDownloadTimeChanged, entry, showNext);
        showNext();
    }
}

// The terminal parameters (ribbon), network settings (list pop-up) and status list
// (application menu) dialogs.
void TFrmMain::wireSettingsDialogs() {
    m_parameters = new ParametersCommand(*m_engine, m_terminals->model(), m_prompter,
                                         m_context.settings.DeviceType, m_context.folder, this);
    if (QToolButton* button = m_ribbon->wire(QStringLiteral("S_Set")))
        connect(button, &QToolButton::clicked, this, [this] {
            if (!operationBusy())
                m_parameters->S_SetClick();
        });
    m_network = new NetworkCommand(*m_engine, m_terminals->model(), m_prompter, this);
    connect(m_terminals, &TerminalArea::networkRequested, this, [this](int row) {
        if (!operationBusy())
            m_network->start(row);
    });
    if (!m_context.database)
        return;
    m_statusList =
        new StatusListCommand(m_context, *m_engine, m_terminals->model(), m_prompter, this);
    if (QAction* entry = m_ribbon->menuEntry(QStringLiteral("S_State"))) {
        entry->setEnabled(true);
        connect(entry, &QAction::triggered, this, [this] { m_statusList->S_StateClick(); });
    }
}

void TFrmMain::changeLanguage(const QString& name) {
    const QString file = app::LanguageFilePath(m_context.folder, name);
    const app::LanguageLoad loaded =
        file.isEmpty() ? app::LanguageLoad{nullptr, name} : app::LanguageTexts::load(file);
    if (!loaded.texts) {
        qCWarning(lcWindow) << "language" << name << "not taken:" << loaded.error;
        m_prompter.notice(loaded.error);
        return;
    }
    app::SetActiveLanguage(loaded.texts);
    m_context.window.language = name;
    applyTexts();
}

void TFrmMain::applyTexts() {
    FollowActiveLanguage(m_context.window.language, m_context.folder);
    ApplyFormTexts(this, kSection);
    m_ribbon->applyTexts();
    m_terminals->applyTexts();
    if (m_records)
        m_records->applyTexts();
    if (m_personnel)
        m_personnel->applyTexts();
    if (m_timecard)
        m_timecard->applyTexts();
    if (m_monitoring)
        m_monitoring->applyTexts();
    if (m_fleet)
        m_fleet->applyTexts();
    if (m_audit)
        m_audit->applyTexts();
    setWindowTitle(app::LangText(kSection, QStringLiteral("FrmMain.Caption"),
                                 QString::fromUtf8(kDesignCaption)) +
                   QString::fromLatin1(kVersionSuffix));
}

void TFrmMain::changeStyle(app::RibbonStyle style) {
    m_context.window.style = style;
    m_ribbon->quickAccess().showStyle(style);
    setStyleSheet(SchemeStyleSheet(style));
}

void TFrmMain::dockTerminalList(bool top) {
    if (top != terminalListAtTop() || m_splitter->sizes().value(0) == 0) {
        m_splitter->setOrientation(top ? Qt::Vertical : Qt::Horizontal);
        const int whole = top ? height() : width();
        const int length = top ? kTerminalAreaHeight : kTerminalAreaWidth;
        m_splitter->setSizes({length, std::max(whole - length, 0)});
    }
    m_terminals->showDocking(top);
}

bool TFrmMain::terminalListAtTop() const {
    return m_splitter->orientation() == Qt::Vertical;
}

void TFrmMain::setControlsEnabled(engine::Controls controls, bool enabled) {
    // Disabling or enabling a whole area repaints all of it: what is already so stays untouched.
    const engine::Controls changing =
        enabled ? controls & m_disabledControls : controls & ~m_disabledControls;
    if (enabled)
        m_disabledControls &= ~controls;
    else
        m_disabledControls |= controls;
    if (changing.testFlag(engine::Control::Ribbon)) {
        // The ribbon stands for every command: the list's pop-up offers none meanwhile.
        m_ribbon->setCommandsEnabled(enabled);
        m_terminals->setCommandsEnabled(enabled);
        m_status->showRunning(!enabled);
        // Every job has ended here; what it did to the terminals shows at once.
        if (enabled)
            refreshFleet();
    }
    if (changing.testFlag(engine::Control::TerminalList))
        m_terminals->setListEnabled(enabled);
    if (changing.testFlag(engine::Control::FloorTree))
        m_terminals->setTreeEnabled(enabled);
}

void TFrmMain::refreshFleet() {
    if (!m_fleet)
        return;
    // A hidden dock is not read for every poll of monitoring: once, when it shows again.
    m_fleetStale = m_ribbon->tabs()->currentIndex() != Ribbon::TerminalsTab;
    if (!m_fleetStale)
        m_fleet->refresh();
}

void TFrmMain::runBatch(const engine::BatchHandler& handler) {
    if (m_engine)
        m_engine->startBatch(handler, m_terminals->model().items());
}

void TFrmMain::runRecords(CommandEngine::RecordCommand command) {
    if (m_engine)
        m_engine->startRecords(command, m_terminals->model().items());
}

void TFrmMain::runSelected(const engine::SelectedHandler& handler, int row) {
    if (m_engine && row >= 0)
        m_engine->startSelected(handler, m_terminals->model().items(), row);
}

void TFrmMain::showFloor(std::optional<int> floor) {
    if (!m_context.database || operationBusy())
        return;
    auto items = app::LoadTerminalItems(*m_context.database, app::FloorFilter{floor});
    if (!items) {
        qCWarning(lcWindow) << "the terminal list cannot be read";
        return;
    }
    // A list rebuilt from the tree shows every terminal as reached, all groups included.
    for (app::TerminalItem& item : *items)
        item.reached = true;
    m_terminals->model().setItems(std::move(*items));
    m_terminals->showDetails(-1);
}

void TFrmMain::tabChanged(int tab) {
    // The record query's result stays only while its tab is in front.
    if (tab != Ribbon::RecordsTab)
        m_records->tabLeft();
    m_workAreas->showForTab(tab);
    if (tab == Ribbon::TimecardTab)
        m_timecard->tabShown();
    m_monitoring->tabChanged(tab);
    showDocksForTab(tab);
}

bool TFrmMain::saveShutdownState() {
    app::ShutdownState state;
    state.lastRunTime = QDateTime::currentDateTime();
    const QString selected = m_ribbon->quickAccess().language();
    state.language = selected.isEmpty() ? m_context.window.language : selected;
    state.size = size();
    state.style = m_context.window.style;
    state.viewAtTop = terminalListAtTop();
    state.viewLength = state.viewAtTop ? m_terminals->height() : m_terminals->width();
    state.fleetDock = {m_fleet->unfolded(), m_fleet->unfoldedHeight()};
    state.auditDock = {m_audit->unfolded(), m_audit->unfoldedHeight()};
    return app::SaveShutdownState(m_context.folder, state);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // A close asked for while an earlier one waits for the job to end has nothing to add.
    if (m_closing) {
        event->ignore();
        return;
    }
    const QString question = app::LangText(QStringLiteral("Resource"), QStringLiteral("ExitSystem"),
                                           QStringLiteral("确定要退出通讯软件吗？"));
    if (!m_prompter.confirm(question, engine::DefaultButton::Ok)) {
        event->ignore();
        return;
    }
    m_closing = true;
    m_monitoring->S_EndClick();
    if (!saveShutdownState())
        qCWarning(lcWindow) << "the window settings cannot be written to" << m_context.folder;
    m_voice.stop();
    if (m_schedule)
        m_schedule->stop();
    endEngine();
    event->accept();
}

void TFrmMain::endEngine() {
    if (!m_engine)
        return;
    m_engine->shutDown();
    if (m_engine->busy()) {
        m_status->setStopEnabled(false);
        m_status->setText(app::LangText(QStringLiteral("Resource"), QStringLiteral("ExitStopping"),
                                        QStringLiteral("正在结束当前操作，随后退出...")));
        WaitPainting([this] { return !m_engine->busy(); }, CommandEngine::kCloseWaitMs);
    }
    if (m_engine->busy()) {
        // Destroying the engine now would pull its connection and link from under the thread
        // still using them; the process ends around it instead.
        qCWarning(lcWindow) << "the running job did not end in time; the program ends without it";
        m_engineLeftRunning = true;
        static_cast<void>(m_engine.release());
        return;
    }
    m_engine.reset();
}

} // namespace tavrel::ui
