#include "settings/ParametersNetworkStatusJobs.h"

#include <QTimer>

namespace tavrel::ui {

namespace {
// How often the dialog looks whether the engine is done; a batch takes seconds at least.
constexpr int kIdleCheckMs = 50;
} // namespace

bool StartParametersStatusBatch(CommandEngine& engine, const engine::BatchHandler& handler,
                                const engine::TerminalList& terminals, QObject* context,
                                std::function<void()> ended) {
    if (!engine.startBatch(handler, terminals))
        return false;
    // The engine says nothing when a batch ends; its busy flag drops once the job has returned.
    auto* watch = new QTimer(context);
    watch->setInterval(kIdleCheckMs);
    QObject::connect(watch, &QTimer::timeout, context, [&engine, watch, ended = std::move(ended)] {
        if (engine.busy())
            return;
        watch->stop();
        watch->deleteLater();
        ended();
    });
    watch->start();
    return true;
}

} // namespace tavrel::ui
