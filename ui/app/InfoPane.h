#pragma once

#include <QPlainTextEdit>

namespace tavrel::ui {

// The information pane `cx_info`: the result lines of every operation, newest at the bottom.
// It keeps its newest line in view while lines come in behind another tab and when the pane
// changes size, unless the user scrolled back to read older lines.
class InfoPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit InfoPane(QWidget* parent = nullptr);

    void appendLine(const QString& line);
    QStringList lines() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showNewestLine();

    bool m_followNewest = true;
};

} // namespace tavrel::ui
