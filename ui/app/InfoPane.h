#pragma once

#include <QPlainTextEdit>

namespace tavrel::ui {

// The information pane `cx_info`: the result lines of every operation, newest at the bottom.
class InfoPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit InfoPane(QWidget* parent = nullptr);

    void appendLine(const QString& line);
    QStringList lines() const;
};

} // namespace tavrel::ui
