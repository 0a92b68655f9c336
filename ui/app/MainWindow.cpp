#include "MainWindow.h"

#include "FormTexts.h"
#include "InfoPane.h"
#include "Ribbon.h"
#include "StatusArea.h"
#include "TerminalArea.h"
#include "app/ActiveLanguage.h"
#include "app/TerminalRegistry.h"
#include "engine/Handlers.h"

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {

Q_LOGGING_CATEGORY(lcWindow, "tavrel.ui.window")

const QString kSection = QStringLiteral("FrmMain");

} // namespace

TFrmMain::TFrmMain(ProgramContext& context, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_prompter(prompter) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Tavrel 通讯软件"));
    buildLayout();
    ApplyFormTexts(this, kSection);

    m_terminals->model().setItems(m_context.terminals);
    m_terminals->setDoorCommandsAvailable(m_context.settings.DeviceType != 3);
    m_view = std::make_unique<WindowOperationView>(
        this,
        OperationDisplay{m_info, m_status, &m_terminals->model(),
                         [this](engine::Controls controls, bool enabled) {
                             setControlsEnabled(controls, enabled);
                         }},
        m_prompter);
    m_engine = std::make_unique<CommandEngine>(m_context, *m_view);
    wireCommands();

    const QSize size = m_context.window.size.isValid() ? m_context.window.size
                                                       : QSize(kDesignWidth, kDesignHeight);
    resize(size);
}

TFrmMain::~TFrmMain() = default;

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
    m_workAreas = new QStackedWidget(m_splitter);
    m_workAreas->setObjectName(QStringLiteral("Panel1"));
    m_info = new InfoPane(m_workAreas);
    m_workAreas->addWidget(m_info);
    m_splitter->addWidget(m_terminals);
    m_splitter->addWidget(m_workAreas);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({kTerminalAreaHeight, kDesignHeight - kTerminalAreaHeight});
    layout->addWidget(m_splitter, 1);
    setCentralWidget(central);

    m_status = new StatusArea(this);
    setStatusBar(m_status);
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
    if (QAction* exit = m_ribbon->menuEntry(QStringLiteral("S_Exit"))) {
        exit->setEnabled(true);
        connect(exit, &QAction::triggered, this, &QWidget::close);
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
    connect(m_ribbon, &Ribbon::tabChanged, this, &TFrmMain::tabChanged);
}

void TFrmMain::setControlsEnabled(engine::Controls controls, bool enabled) {
    if (controls.testFlag(engine::Control::Ribbon))
        m_ribbon->setEnabled(enabled);
    if (controls.testFlag(engine::Control::TerminalList))
        m_terminals->setListEnabled(enabled);
    if (controls.testFlag(engine::Control::FloorTree))
        m_terminals->setTreeEnabled(enabled);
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

void TFrmMain::tabChanged(int) {
    // The information pane is the one work area so far; every tab shows it.
    m_workAreas->setCurrentWidget(m_info);
}

bool TFrmMain::saveShutdownState() {
    app::ShutdownState state;
    state.lastRunTime = QDateTime::currentDateTime();
    state.language = m_context.window.language;
    state.size = size();
    state.style = m_context.window.style;
    state.viewAtTop = true;
    state.viewLength = m_terminals->height();
    return app::SaveShutdownState(m_context.folder, state);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    const QString question = app::LangText(QStringLiteral("Resource"), QStringLiteral("ExitSystem"),
                                           QStringLiteral("确定要退出通讯软件吗？"));
    if (!m_prompter.confirm(question, engine::DefaultButton::Ok)) {
        event->ignore();
        return;
    }
    if (!saveShutdownState())
        qCWarning(lcWindow) << "the window settings cannot be written to" << m_context.folder;
    // Ends a running job at its next check and waits for it, before the window goes.
    m_engine.reset();
    event->accept();
}

} // namespace tavrel::ui
