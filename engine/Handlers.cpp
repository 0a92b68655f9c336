/*
 * Handler descriptions for four terminal commands. Each is built once on first call and returned
 * by reference. The runner reads their fields to drive either a batch over the checked terminals
 * or a single turn on the highlighted one.
 */
#include "Handlers.h"

#include "terminal/TerminalCommands.h"

namespace tavrel::engine {

namespace {
// These are the controls a batch disables while it runs and enables again when it ends.
constexpr Controls kRibbonListTree = Control::Ribbon | Control::TerminalList | Control::FloorTree;
}

// Fields in order: name, start and end texts, confirmation default, disabled controls, progress
// counted by terminals, not stoppable, and no `before` step. So each checked terminal goes
// straight to setting its clock once connected.
const BatchHandler& SyncTimeHandler() {
    // Setting clocks is quick and harmless to finish; it cannot be stopped.
    static const BatchHandler handler{"S_SyncTimeClick",
                                      MessageRef{"Msg41", "同步考勤机时间..."},
                                      MessageRef{"Msg43", "同步考勤机完成"},
                                      DefaultButton::Ok,
                                      kRibbonListTree,
                                      true,
                                      false,
                                      {},
                                      terminal::SetTerminalClock};
    return handler;
}

const BatchHandler& InitialiseHandler() {
    // Unlike clock setting, this defaults the batch confirmation to Cancel and can be stopped from
    // the window. Both count progress by terminals.
    static const BatchHandler handler{"S_InitClick",
                                      MessageRef{"Msg44", "初始化考勤机..."},
                                      MessageRef{"Msg45", "初始化考勤机完成"},
                                      DefaultButton::Cancel,
                                      kRibbonListTree,
                                      true,
                                      true,
                                      {},
                                      terminal::InitialiseTerminal};
    return handler;
}

const SelectedHandler& OpenDoorHandler() {
    // With no confirmation, prepareSelected returns true at once.
    static const SelectedHandler handler{"S_OpenDoorClick", std::nullopt, terminal::OpenDoor};
    return handler;
}

const SelectedHandler& ClearAdministratorsHandler() {
    // prepareSelected asks this question with Cancel as the default button before the operation
    // runs.
    static const SelectedHandler handler{"S_ClearMGClick",
                                         MessageRef{"Msg162", "确定要清除设备上的管理员吗？"},
                                         terminal::ClearAdministrators};
    return handler;
}

} // namespace tavrel::engine
