#pragma once

#include "app/CommandEngine.h"

#include <QObject>
#include <functional>

namespace tavrel::ui {

// The apply buttons of the parameters and status-list dialogs: the batch over the checked
// terminals runs on the engine thread while the dialog stays responsive, and `ended` is called
// on the dialog's thread once it is over. `ended` is dropped when `context` goes first. The
// handler must outlive the batch. False when the batch did not start (a job runs, nothing is
// checked, the confirmation was declined).
bool StartParametersStatusBatch(CommandEngine& engine, const engine::BatchHandler& handler,
                                const engine::TerminalList& terminals, QObject* context,
                                std::function<void()> ended);

} // namespace tavrel::ui
