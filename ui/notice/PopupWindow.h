#pragma once

#include "NoticeGeometry.h"
#include "PopupSettings.h"

#include <QLabel>
#include <QWidget>

class QFrame;
class QTimer;

namespace tavrel::ui {

// A label that says when the mouse enters and leaves it, and when it is clicked.
class MouseLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void mouseEntered();
    void mouseLeft();
    void released(Qt::MouseButton button);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// `TfrmPopUp`: one notice. A frameless tool window on top of the others that never takes the
// focus; it slides in from the taskbar's side, stays 1.5 s and slides out, then closes and
// frees itself. A click anywhere ends it at once.
class TfrmPopUp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollMs = 25;
    static constexpr int kExitMs = 1500;
    static constexpr int kTitleLeft = 48;
    static constexpr int kTitleLeftWithoutIcon = 8;
    static constexpr int kTextLeft = 120;
    static constexpr int kTextTop = 20;

    // `stackOffset`: the pixels of the notifier's notices already open.
    TfrmPopUp(const PopupSettings& settings, const NoticeMotion& motion, int stackOffset);

    // Places, paints and shows the notice, and starts its timers.
    void start();

    const PopupSettings& settings() const { return m_settings; }
    QRect fullRect() const { return m_full; }
    QString titleText() const;
    QString bodyText() const;
    QPoint titlePosition() const;

signals:
    void clicked();
    void urlClicked(const QString& url);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage background() const;
    void layOutText(const QFont& font);
    void scrollTick();
    void exitTick();
    void scrollDownTick();
    void textReleased(Qt::MouseButton button);

    PopupSettings m_settings;
    NoticeMotion m_motion;
    QRect m_full;
    QFrame* m_border = nullptr;
    QLabel* m_gradient = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    MouseLabel* m_text = nullptr;
    QLabel* m_strip = nullptr;
    QTimer* m_scroll = nullptr;
    QTimer* m_exit = nullptr;
    QTimer* m_scrollDown = nullptr;
};

} // namespace tavrel::ui
