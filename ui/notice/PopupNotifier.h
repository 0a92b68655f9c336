#pragma once

#include "NoticeGeometry.h"
#include "PopupSettings.h"

#include <QObject>

class QScreen;

namespace tavrel::ui {

class TfrmPopUp;

// `TPopUp`: shows notices with its settings at the work area's corner by the taskbar. The
// notices of one notifier stack away from the corner while they are open (with
// `cascadePopups`); a notice that would no longer fit on the screen is not shown.
class TPopUp : public QObject {
    Q_OBJECT
public:
    explicit TPopUp(QObject* parent = nullptr);

    PopupSettings settings;

    // The screen the notices go on; the primary screen unless set.
    void setScreen(QScreen* screen) { m_screen = screen; }

    // `ShowPopUp`: one notice with the current settings; false (and nothing shown) when it does
    // not fit. The notice frees itself when it closes.
    bool showPopUp();
    int openCount() const { return m_open; }

signals:
    void clicked();                      // `OnClick`
    void urlClicked(const QString& url); // `OnURLClick`
    void shown(tavrel::ui::TfrmPopUp* popup);
    // The last open notice of this notifier has closed.
    void allClosed();

private:
    QScreen* m_screen = nullptr;
    int m_open = 0;
    int m_stackOffset = 0;
    TaskbarEdge m_lastEdge = TaskbarEdge::None;
};

} // namespace tavrel::ui
