#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tavrel::ui {

// The status bar `SB_`: the text panel, the progress bar `PB_` and, in `Panel3` at its right,
// the stop button `SP_Stop`, which is enabled only while a stoppable operation runs.
class StatusArea : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusArea(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setProgress(int position, int maximum);
    // The progress bar shows while a command runs: counted once the command counts, else
    // moving without a count.
    void showRunning(bool running);
    void setStopEnabled(bool enabled);
    QPushButton* stopButton() const { return m_stop; }
    QProgressBar* progressBar() const { return m_progress; }

signals:
    void stopClicked();
    // The text panel was given a text.
    void textShown(const QString& text);

private:
    QLabel* m_text;
    QProgressBar* m_progress;
    QPushButton* m_stop;
};

} // namespace tavrel::ui
