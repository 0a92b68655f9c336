#include "InfoPane.h"

namespace tavrel::ui {

InfoPane::InfoPane(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("cx_info"));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void InfoPane::appendLine(const QString& line) {
    appendPlainText(line);
}

QStringList InfoPane::lines() const {
    const QString text = toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

} // namespace tavrel::ui
