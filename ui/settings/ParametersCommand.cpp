/*
 * Opens the parameters dialog for the checked terminals. S_SetClick builds the dialog on the stack
 * and calls load, which fills it with the first checked terminal's values from one engine
 * exchange, or from the machine info file. The dialog's writer calls write, which starts a batch
 * through StartParametersStatusBatch and passes on the dialog's done callback. m_dialog tracks the
 * open dialog and also keeps a second one from opening.
 */
#include "settings/ParametersCommand.h"

#include "app/ActiveLanguage.h"
#include "app/Notice.h"
#include "app/TerminalListModel.h"
#include "settings/MachineInfoFile.h"
#include "settings/ParametersDialog.h"
#include "settings/ParametersNetworkStatusJobs.h"
#include "settings/SettingsOperations.h"

#include <QDialog>

namespace tavrel::ui {

namespace {

// Returns the index of the first checked item, or -1 when none is checked or the list is empty.
// For example, flags {false, true, true} give 1.
int FirstChecked(const engine::TerminalList& items) {
    for (int index = 0; index < int(items.size()); ++index) {
        if (items[std::size_t(index)].checked)
            return index;
    }
    return -1;
}

} // namespace

ParametersCommand::ParametersCommand(CommandEngine& engine, TerminalListModel& terminals,
                                     Prompter& prompter, qint32 deviceType, QString programFolder,
                                     QWidget* window)
    : QObject(window), m_engine(engine), m_terminals(terminals), m_prompter(prompter),
      m_deviceType(deviceType), m_folder(std::move(programFolder)), m_window(window),
      m_runDialog([](QDialog& dialog) { return dialog.exec(); }) {}

// Built from the program folder on each call, so reads and writes use the same file.
QString ParametersCommand::machineInfoPath() const {
    return settings::MachineInfoPath(m_folder);
}

void ParametersCommand::S_SetClick() {
    // m_dialog becomes null once the stack dialog is destroyed, so the command can be opened again
    // after it closes.
    if (m_engine.busy() || m_dialog)
        return;
    const int first = FirstChecked(m_terminals.items());
    if (first < 0) {
        m_prompter.notice(MessageText("Msg40", QStringLiteral("尚未选择考勤机！")));
        return;
    }
    ParametersDialog dialog(
        m_deviceType,
        [this](const settings::TerminalParameters& parameters, std::function<void()> done) {
            return write(parameters, std::move(done));
        },
        [this](QWidget*, const QString& text) { m_prompter.notice(text); }, m_window);
    // Set before load so that the batch started from the dialog's OK has a context object.
    m_dialog = &dialog;
    // Loads before the dialog runs; values may arrive during exec, and OK stays disabled until
    // then.
    load(first, m_dialog);
    m_runDialog(dialog);
}

void ParametersCommand::load(int index, QPointer<ParametersDialog> dialog) {
    const QString path = machineInfoPath();
    const QString label = m_terminals.items()[std::size_t(index)].label();
    const auto show = [dialog, path,
                       label](const std::optional<settings::LoadedParameters>& loaded) {
        // The result is dropped when the dialog has already been destroyed.
        if (!dialog)
            return;
        // A result with fromTerminal false still supplies its parameters, but it is labelled as
        // coming from the settings file.
        const bool read = loaded && loaded->fromTerminal;
        const QString source =
            read ? app::LangText(QStringLiteral("FrmSet"), QStringLiteral("SourceTerminal"),
                                 QStringLiteral("显示的是终端 %s 的参数"))
                 : app::LangText(QStringLiteral("FrmSet"), QStringLiteral("SourceFile"),
                                 QStringLiteral("连接不到终端 %s，显示的是设置文件中保存的参数"));
        // With no result at all, the file is read here on the UI thread. Every %s in the source
        // text is replaced by the terminal label.
        dialog->showParameters(loaded ? loaded->parameters
                                      : settings::MachineInfoFile(path).readParameters(),
                               QString(source).replace(QStringLiteral("%s"), label));
    };
    const bool started = ExchangeOnce<settings::LoadedParameters>(
        m_engine, m_terminals.items(), index, this,
        [path](terminal::TerminalSession& session) {
            return settings::LoadParameters(session, settings::MachineInfoFile(path));
        },
        show);
    // If the exchange cannot start, the file's values are shown at once.
    if (!started)
        show(std::nullopt);
}

bool ParametersCommand::write(const settings::TerminalParameters& parameters,
                              std::function<void()> done) {
    const QString path = machineInfoPath();
    // The job captures the parameters and path by value, and each terminal's job opens its own
    // MachineInfoFile.
    m_writeHandler =
        engine::BatchHandler{"S_OKClick",
                             engine::MessageRef{"Msg59", "设置考勤机参数..."},
                             engine::MessageRef{"Msg60", "设置考勤机高级参数完成"},
                             engine::DefaultButton::Ok,
                             {},
                             true,
                             true,
                             {},
                             [parameters, path](terminal::TerminalSession& session) {
                                 settings::MachineInfoFile file(path);
                                 return settings::WriteParameters(session, parameters, file);
                             }};
    // done is called from a timer once the engine reports it is no longer busy, with m_dialog as
    // the timer's parent.
    return StartParametersStatusBatch(m_engine, m_writeHandler, m_terminals.items(), m_dialog,
                                      std::move(done));
}

} // namespace tavrel::ui
