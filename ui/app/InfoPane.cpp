#include "InfoPane.h"

#include <QScrollBar>
#include <QTimer>

namespace tavrel::ui {

InfoPane::InfoPane(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("cx_info"));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Only the user moves the bar by an action; scrolling back stops the following, scrolling
    // to the end takes it up again.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::actionTriggered, this,
            [this, bar] { m_followNewest = bar->sliderPosition() >= bar->maximum(); });
}

void InfoPane::appendLine(const QString& line) {
    appendPlainText(line);
    if (m_followNewest)
        showNewestLine();
}

QStringList InfoPane::lines() const {
    const QString text = toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void InfoPane::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    if (m_followNewest)
        showNewestLine();
}

void InfoPane::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (m_followNewest)
        showNewestLine();
}

void InfoPane::showNewestLine() {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
    // A pane hidden or just resized lays its lines out later; the range grows then.
    QTimer::singleShot(0, this, [bar] { bar->setValue(bar->maximum()); });
}

} // namespace tavrel::ui
