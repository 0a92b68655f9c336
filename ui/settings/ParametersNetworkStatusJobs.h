#pragma once

#include "app/CommandEngine.h"

#include <QObject>
#include <functional>
#include <optional>

namespace tavrel::ui {

// The apply buttons of the parameters and status-list dialogs: the batch over the checked
// terminals runs on the engine thread while the dialog stays responsive, and `ended` is called
// on the dialog's thread once it is over. `ended` is dropped when `context` goes first. The
// handler must outlive the batch. False when the batch did not start (a job runs, nothing is
// checked, the confirmation was declined).
bool StartParametersStatusBatch(CommandEngine& engine, const engine::BatchHandler& handler,
                                const engine::TerminalList& terminals, QObject* context,
                                std::function<void()> ended);

// One exchange with one terminal for the parameters, network and status dialogs: connects to
// the terminal at `index` on the engine thread, runs `job` with it, releases the link and hands
// the job's result to `done` on the receiver's thread. Nothing when the terminal could not be
// reached (its "Msg42" line and mark are written by then) or the job could not run. False when
// the engine is busy, and `done` is not called.
template <typename Result>
bool ExchangeOnce(CommandEngine& engine, const engine::TerminalList& terminals, int index,
                  QObject* receiver, std::function<Result(terminal::TerminalSession&)> job,
                  std::function<void(const std::optional<Result>&)> done) {
    return engine.startHeld(
        terminals, index, receiver, [&engine, receiver, job, done](bool reached) {
            if (!reached) {
                done(std::nullopt);
                return;
            }
            const bool posted = engine.postToHeld(
                [&engine, receiver, job, done](terminal::TerminalSession& session) {
                    const std::optional<Result> result(job(session));
                    QMetaObject::invokeMethod(
                        receiver,
                        [&engine, done, result] {
                            engine.releaseHeld();
                            done(result);
                        },
                        Qt::QueuedConnection);
                });
            if (!posted) {
                engine.releaseHeld();
                done(std::nullopt);
            }
        });
}

} // namespace tavrel::ui
