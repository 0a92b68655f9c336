/*
 * Opens the bell-schedule and door-access dialogs and turns what they submit into engine batches
 * over the checked terminals. Each command does nothing while the engine is busy, and shows a
 * notice when no terminal is checked. Each dialog gets writer callbacks. Each callback wraps its
 * data in a BatchHandler, whose per-terminal operation first checks the terminal's model, and
 * passes the dialog's done callback through to the engine so the dialog learns when the batch is
 * over.
 */
#include "settings/BellDoorCommands.h"

#include "app/TerminalListModel.h"
#include "settings/BellDoorMessageParts.h"
#include "settings/BellScheduleDialog.h"
#include "settings/DoorAccessDialog.h"
#include "settings/SettingsOperations.h"

namespace tavrel::ui {
namespace {

using terminal::TerminalSession;

// What the batch does with each checked terminal: the write on the models that have bell and
// door; the others have had their line and keep the mark they had, and a model that cannot
// be read marks the terminal unreached.
engine::Operation OnExtendedModels(std::function<bool(TerminalSession&)> write) {
    // The write is moved into the operation, which the engine runs once per checked terminal.
    return [write = std::move(write)](TerminalSession& session) {
        switch (settings::CheckExtendedModel(session)) {
        case settings::ModelCheck::Extended:
            return write(session);
        case settings::ModelCheck::Other:
            // The result is the terminal's current reached flag, so such a terminal keeps whatever
            // mark it already had.
            return session.item().reached;
        case settings::ModelCheck::Unread:
            break;
        }
        // An unread model falls through here and counts as a failure.
        return false;
    };
}

engine::BatchHandler Handler(const char* name, engine::MessageRef start, engine::MessageRef end,
                             std::function<bool(TerminalSession&)> write) {
    // Value-initialised, so the fields not set below start zeroed.
    engine::BatchHandler handler{};
    handler.name = name;
    handler.startText = start;
    handler.endText = end;
    handler.defaultButton = engine::DefaultButton::Ok;
    handler.operation = OnExtendedModels(std::move(write));
    return handler;
}

} // namespace

BellDoorCommands::BellDoorCommands(CommandEngine& engine, TerminalListModel& terminals,
                                   Prompter& prompter, QString programFolder, QWidget* window)
    : QObject(window), m_engine(engine), m_terminals(terminals), m_prompter(prompter),
      m_folder(std::move(programFolder)), m_window(window),
      m_runDialog([](QDialog& dialog) { return dialog.exec(); }) {}

bool BellDoorCommands::anyChecked() {
    // Read at click time. The batch reads the list again when it starts.
    if (engine::OperationRunner::CountCheckedTerminals(m_terminals.items()) > 0)
        return true;
    m_prompter.notice(MessageText("Msg40", QStringLiteral("尚未选择考勤机！")));
    return false;
}

void BellDoorCommands::writeToChecked(engine::BatchHandler handler, std::function<void()> done) {
    // The checked terminals as they are when the write starts, not when the dialog opened.
    m_engine.startBatchThen(std::move(handler), m_terminals.items(), this, std::move(done));
}

void BellDoorCommands::S_SetRingClick() {
    if (m_engine.busy() || !anyChecked())
        return;
    BellScheduleDialog dialog(
        settings::MachineInfoFile(settings::MachineInfoPath(m_folder)),
        [this](std::vector<settings::BellSlot> bellSlots, std::function<void()> done) {
            // bellSlots is copied into the operation because the operation runs on the engine
            // after this callback has returned.
            writeToChecked(Handler("S_SetRing", {"Msg50", "设置打铃时间..."},
                                   {"Msg51", "设置打铃时间完成"},
                                   [bellSlots](TerminalSession& session) {
                                       return settings::WriteBellSchedule(session, bellSlots);
                                   }),
                           std::move(done));
        },
        BellDoorMessageNotice(m_prompter), BellDoorMessageQuestion(m_prompter), m_window);
    // The dialog is a local, so the runner must return only once it has closed, as exec does.
    m_runDialog(dialog);
}

void BellDoorCommands::S_SetGroupClick() {
    if (m_engine.busy() || !anyChecked())
        return;
    // Time zones and groups have separate writers, and each submit runs its own batch.
    DoorAccessDialog dialog(
        settings::MachineInfoFile(settings::MachineInfoPath(m_folder)),
        [this](const settings::DoorTimeZone& zone, std::function<void()> done) {
            writeToChecked(Handler("S_ApplySect", {"Msg53", "设置开门时间段..."},
                                   {"Msg54", "设置开门时间段完成"},
                                   [zone](TerminalSession& session) {
                                       return settings::WriteDoorTimeZone(session, zone);
                                   }),
                           std::move(done));
        },
        [this](const settings::DoorGroup& group, std::function<void()> done) {
            writeToChecked(Handler("S_ApplyGrp", {"Msg55", "设置组..."}, {"Msg56", "设置组完成"},
                                   [group](TerminalSession& session) {
                                       return settings::WriteDoorGroup(session, group);
                                   }),
                           std::move(done));
        },
        m_window);
    m_runDialog(dialog);
}

} // namespace tavrel::ui
