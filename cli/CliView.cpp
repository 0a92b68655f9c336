/*
 * The CLI's operation view: result lines go to standard output, or to standard error in background
 * mode; notices, status and progress go to standard error, each flushed at once; confirmations go
 * through Confirm, answered yes by --yes.
 */
#include "CliView.h"

#include "Confirmation.h"

#include <cstdio>

namespace tavrel::cli {

CliView::CliView(bool assumeYes) : m_assumeYes(assumeYes), m_out(stdout), m_err(stderr) {}

void CliView::appendResultLine(const QString& line) {
    QTextStream& stream = m_background ? m_err : m_out;
    stream << line << "\n";
    stream.flush();
}

void CliView::showNotice(const QString& text) {
    m_err << text << "\n";
    m_err.flush();
}

bool CliView::confirm(const QString& text, engine::DefaultButton) {
    return Confirm(text, m_assumeYes);
}

void CliView::setStatusText(const QString& text) {
    if (m_background)
        return;
    m_err << text << "\n";
    m_err.flush();
}

void CliView::setProgress(int position, int maximum) {
    // Nothing is printed for a zero maximum or position.
    if (maximum > 0 && position > 0 && !m_background) {
        m_err << "[" << position << "/" << maximum << "]\n";
        m_err.flush();
    }
}

void CliView::terminalChanged(int, const app::TerminalItem& item) {
    // Once set, the failure flag is never cleared.
    if (!item.reached)
        m_failed = true;
}

} // namespace tavrel::cli
