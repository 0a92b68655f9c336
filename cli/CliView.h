#pragma once

#include "engine/OperationView.h"

#include <QTextStream>

namespace tavrel::cli {

// The operation view of the CLI: result lines on standard output, exactly as the information
// pane shows them; status and progress on standard error; confirmations asked on the
// terminal or given by --yes.
class CliView : public engine::OperationView {
public:
    explicit CliView(bool assumeYes);

    void appendResultLine(const QString& line) override;
    void showNotice(const QString& text) override;
    bool confirm(const QString& text, engine::DefaultButton defaultButton) override;
    void setStatusText(const QString& text) override;
    void setProgress(int position, int maximum) override;
    void setStopEnabled(bool) override {}
    void setControlsEnabled(engine::Controls, bool) override {}
    void terminalChanged(int index, const app::TerminalItem& item) override;

    // Whether a terminal was marked unreached or failed since the start.
    bool anyTerminalFailed() const { return m_failed; }

    // A command that prints its own output and polls for long (monitor): result lines go to
    // standard error with it, status and progress nowhere, so that standard output stays
    // what the command prints and the log does not fill with a status line every poll.
    void setBackground(bool background) { m_background = background; }

private:
    bool m_assumeYes;
    bool m_failed = false;
    bool m_background = false;
    QTextStream m_out;
    QTextStream m_err;
};

} // namespace tavrel::cli
