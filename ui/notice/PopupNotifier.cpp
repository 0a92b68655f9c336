/*
 * Opens notices on the chosen or primary screen, counting the open ones and the offset where the
 * next one stacks; both reset when the taskbar's side changes, and the count drops as each notice
 * is destroyed.
 */
#include "PopupNotifier.h"

#include "PopupWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace tavrel::ui {

TPopUp::TPopUp(QObject* parent) : QObject(parent) {}

bool TPopUp::showPopUp() {
    const QScreen* screen = m_screen ? m_screen : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect workArea = screen->availableGeometry();
    const TaskbarEdge edge = TaskbarEdgeOf(screen->geometry(), workArea);
    if (edge != m_lastEdge) {
        // The taskbar moved: the notices still open stand elsewhere and do not count.
        m_lastEdge = edge;
        m_open = 0;
    }
    const NoticeMotion motion(edge, workArea, settings.popupStartX, settings.popupStartY,
                              std::clamp(settings.scrollSpeed, 1, 50));
    if (m_open == 0)
        m_stackOffset = 0;
    else if (!motion.fits(settings.height, m_stackOffset))
        return false;

    ++m_open;
    auto* popup = new TfrmPopUp(settings, motion, m_stackOffset);
    // Without cascading, every notice sits at the corner.
    m_stackOffset =
        settings.cascadePopups ? m_stackOffset + settings.height + settings.popupMarge : 0;
    connect(popup, &TfrmPopUp::clicked, this, &TPopUp::clicked);
    connect(popup, &TfrmPopUp::urlClicked, this, &TPopUp::urlClicked);
    // The notice deletes itself on close; its destruction lowers the count, never below 0.
    connect(popup, &QObject::destroyed, this, [this] {
        m_open = std::max(m_open - 1, 0);
        if (m_open == 0)
            emit allClosed();
    });
    popup->start();
    emit shown(popup);
    return true;
}

} // namespace tavrel::ui
