#pragma once

#include "app/TerminalItem.h"
#include "terminal/TerminalSession.h"

#include <QFlags>
#include <QString>

namespace tavrel::engine {

enum class DefaultButton { Ok, Cancel };

// The work areas a running operation keeps the administrator away from.
enum class Control {
    Ribbon = 0x1,
    TerminalList = 0x2,
    FloorTree = 0x4,
    Personnel = 0x8,
};
Q_DECLARE_FLAGS(Controls, Control)
Q_DECLARE_OPERATORS_FOR_FLAGS(Controls)

// Everything an operation shows. The desktop program renders it in its window (marshalling
// the calls that arrive from the engine thread), the CLI on its standard streams, tests in a
// recording. Notices and confirmations are asked before an operation starts, on the thread
// that owns the window; the rest may come from the engine thread.
class OperationView : public terminal::ResultLog {
public:
    // A message box with the notice caption.
    virtual void showNotice(const QString& text) = 0;
    // A message box with the confirmation caption; true for OK.
    virtual bool confirm(const QString& text, DefaultButton defaultButton) = 0;

    virtual void setStatusText(const QString& text) = 0;
    virtual void setProgress(int position, int maximum) = 0;
    virtual void setStopEnabled(bool enabled) = 0;
    virtual void setControlsEnabled(Controls controls, bool enabled) = 0;
    // The list item at `index` changed: reached mark, model or firmware cache.
    virtual void terminalChanged(int index, const app::TerminalItem& item) = 0;
    // Whether the line of a terminal that does not answer says what to check (its address or
    // port, the cable, the power): for a person at a window; a script reads the bare line.
    virtual bool explainsUnreachable() const { return false; }
};

} // namespace tavrel::engine
