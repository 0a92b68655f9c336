#pragma once

// The personnel commands as the program runs them: a runner over simulated terminals on
// real sockets, the user job over a real database of either dialect and a program folder
// of its own for the template files, seen through a recording view.

#include "../records/DownloadRig.h"
#include "app/ProgramFolder.h"
#include "engine/OperationRunner.h"
#include "engine/UserHandlers.h"
#include "personnel/TemplateFile.h"

#include <QDir>

namespace tavrel::test {

// Lines that carry no time stamp ("12 备份指纹1失败") are kept whole.
class UserLinesView : public RecordingView {
public:
    void appendResultLine(const QString& line) override {
        if (line.startsWith(u'['))
            return RecordingView::appendResultLine(line);
        lines << line;
        events << QStringLiteral("line:") + line;
    }
    void setProgress(int position, int maximum) override {
        RecordingView::setProgress(position, maximum);
        if (onProgress)
            onProgress(position, maximum);
    }
    // Called at every progress step, to act in the middle of an operation.
    std::function<void(int position, int maximum)> onProgress;
};

using Handler = const engine::BatchHandler& (engine::UserHandlers::*)() const;

class UserLoopRig {
public:
    UserLoopRig(const sim::Simulator& simulator, const QList<std::uint32_t>& serials,
                const app::DatabaseConnection& db, bool autoDisconnect = false,
                std::vector<personnel::PersonToSend> selected = {})
        : link(fastSettings(), link::PortDirectory({}, {}),
               std::make_shared<link::FrameLog>(home.path())),
          runner(link, view),
          users(db, home.path(), autoDisconnect, view, runner, std::move(selected)) {
        app::EnsureProgramFolders(home.path());
        for (const auto& endpoint : simulator.endpoints()) {
            if (serials.contains(endpoint.serial))
                items.push_back(recordTerminalItem(endpoint.serial, endpoint.address));
        }
    }

    void run(Handler which) { runner.runBatch((users.handlers.*which)(), items); }

    // "number_suffix" of every template file, sorted.
    QStringList templateFiles() const {
        return QDir(home.filePath(QStringLiteral("Template")))
            .entryList({QStringLiteral("*.qorv")}, QDir::Files, QDir::Name);
    }
    std::optional<QByteArray> templateFile(std::uint32_t number, int slot) const {
        return personnel::ReadTemplateFile(
            personnel::TemplateFilePath(home.path(), number, slot - 1));
    }
    // The reached mark of every terminal, in list order: "1" or "0".
    QStringList marks() const {
        QStringList result;
        for (const auto& item : items)
            result << item.subItem(app::SubItemReached);
        return result;
    }

    QTemporaryDir home;
    UserLinesView view;
    link::TerminalLink link;
    engine::OperationRunner runner;
    engine::TerminalList items;
    engine::UserRun users;
};

} // namespace tavrel::test
