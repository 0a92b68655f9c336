#pragma once

// One start of the desktop program's main window for a test: the program folder's start-up,
// the window shown, message boxes answered by a recording prompter.
#include "PictureCheck.h"
#include "RecordingPrompter.h"
#include "app/InfoPane.h"
#include "app/MainWindow.h"
#include "app/ProgramStart.h"
#include "app/QuickAccessBar.h"
#include "app/Ribbon.h"
#include "app/TerminalArea.h"

#include <QCoreApplication>
#include <QDir>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

namespace tavrel::test {

inline const QSize kScreen(1280, 1024);

// A widget of the window as the window paints it, its background included.
inline QImage Drawn(QWidget* window, const QWidget* widget) {
    return window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
}

// Whether a widget of the window is drawn as enabled: the contrast of its strongest ink against
// its background, as the window paints it, is above what a disabled look keeps.
inline bool LooksEnabled(QWidget* window, const QWidget* widget) {
    const QImage image = Drawn(window, widget);
    const QColor background = image.pixelColor(2, 2);
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor ink = image.pixelColor(x, y);
            strongest = std::max(strongest, std::abs(ink.red() - background.red()) +
                                                std::abs(ink.green() - background.green()) +
                                                std::abs(ink.blue() - background.blue()));
        }
    }
    constexpr int kDisabledContrast = 300; // grey on the group's face
    return strongest > kDisabledContrast;
}
inline constexpr int kTimeStampLength = 21; // "[yyyy-mm-dd hh:mm:ss]"
inline constexpr int kCommandReadyTimeoutMs = 20000;

// A command's button or entry is given back when the window has taken the end of the job
// before it, which may come after the engine is idle and the job's lines are shown: a click
// on it earlier is lost, as a user's would be.
template <typename Control>
bool WaitEnabled(Control* control) {
    return QTest::qWaitFor([control] { return control->isEnabled(); }, kCommandReadyTimeoutMs);
}

// A picture of a widget as drawn now, in the build folder's screenshots, checked for what it
// shows.
inline bool SaveShot(QWidget* widget, const QString& name) {
    // Layouts settle on posted events; a text just changed is laid out before the grab.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return SavePicture(widget, name);
}

// One start of the program against the test's folder.
struct Session {
    test::RecordingPrompter prompter;
    std::unique_ptr<ui::ProgramContext> context;
    std::unique_ptr<ui::TFrmMain> window;

    explicit Session(const QString& home, QSize screen = kScreen) {
        context = ui::StartProgram(home, screen, prompter);
        window = std::make_unique<ui::TFrmMain>(*context, prompter);
        window->show();
    }

    QStringList paneLines() const {
        QStringList lines;
        for (const QString& line : window->infoPane().lines())
            lines << line.mid(kTimeStampLength);
        return lines;
    }
    QToolButton* button(const char* name) const {
        return window->ribbon().button(QString::fromLatin1(name));
    }
    // The ribbon's commands (its named buttons but the quick-access bar's, which only change
    // the window's language and colours) a click would reach now, sorted.
    QStringList enabledCommands() const {
        QStringList names;
        const QWidget* quickAccess = &window->ribbon().quickAccess();
        for (const QToolButton* command : window->ribbon().findChildren<QToolButton*>())
            if (!command->objectName().isEmpty() && command->isEnabled() &&
                !quickAccess->isAncestorOf(command))
                names << command->objectName();
        names.sort();
        return names;
    }
    // Nothing of the ribbon starts a command: no command, not the application menu's button,
    // and no other tab can be clicked.
    bool ribbonLocked() const {
        return enabledCommands().isEmpty() && !window->ribbon().tabs()->isEnabled();
    }
    QStringList reachedColumn() const {
        QStringList marks;
        for (const app::TerminalItem& item : window->terminalArea().model().items())
            marks << item.subItem(app::SubItemReached);
        return marks;
    }
    QStringList labels() const {
        QStringList labels;
        for (const app::TerminalItem& item : window->terminalArea().model().items())
            labels << item.label();
        return labels;
    }
    bool screenshot(const QString& name) const {
        return SaveShot(window.get(), QStringLiteral("main-window-") + name);
    }
};

} // namespace tavrel::test
