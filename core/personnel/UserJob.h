#pragma once

#include "app/DatabaseConnection.h"
#include "terminal/TerminalSession.h"

#include <QString>
#include <functional>

namespace tavrel::personnel {

// What every user transfer of one run shares: the database, the program folder whose
// `Template/` holds the template files, `AutoDisconnect`, and the parts of the window the
// loops drive themselves (progress bar, status panel, the end of the whole command).
struct UserJob {
    const app::DatabaseConnection& database;
    QString programFolder;
    // A failed template, batch or deletion ends the whole command rather than the person.
    bool autoDisconnect = false;
    std::function<void(int position, int maximum)> progress;
    std::function<void(const QString& text)> status;
    // Clears `OperationRunning`, so that no further terminal is visited.
    std::function<void()> endCommand;

    void setProgress(int position, int maximum) const {
        if (progress)
            progress(position, maximum);
    }
    void setStatus(const QString& text) const {
        if (status)
            status(text);
    }
    // With `AutoDisconnect` a failure ends the command; true when it did.
    bool endCommandOnFailure() const {
        if (!autoDisconnect)
            return false;
        if (endCommand)
            endCommand();
        return true;
    }
};

// Whether the terminal's family keeps no fingerprints the program may move: users travel
// to and from these terminals without templates.
bool WithoutTemplateTransfer(const QString& model);

} // namespace tavrel::personnel
