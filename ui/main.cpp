// tavrel: the desktop program.
#include "app/AppLogging.h"
#include "app/MainWindow.h"
#include "app/ProgramFolder.h"
#include "app/ProgramLock.h"
#include "app/ProgramStart.h"
#include "app/Prompter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <cstdlib>

using namespace tavrel;

namespace {
Q_LOGGING_CATEGORY(lcMain, "tavrel.ui.main")
} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrel 管理软件"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tavrel.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Manages fingerprint time-attendance terminals, personnel and records."));
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Program folder."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Diagnostics on standard error."));
    parser.addOption(home);
    parser.addOption(verbose);
    parser.addHelpOption();
    parser.process(application);
    app::ConfigureDiagnostics(parser.isSet(verbose));

    const QString folder = app::ResolveProgramFolder(parser.value(home));
    // One desktop program per program folder. A second start leaves without a window (the
    // first one is on the screen), saying why to whoever started it; a folder that cannot be
    // locked at all is said in a box, as nothing else would show it.
    app::ProgramLock lock(folder);
    if (!lock.tryLock()) {
        QTextStream(stderr) << lock.refusal() << "\n";
        if (lock.heldByAnother())
            return 0;
        QMessageBox::warning(nullptr, QApplication::applicationName(), lock.refusal());
        return 1;
    }

    ui::MessageBoxPrompter prompter;
    const QScreen* screen = QGuiApplication::primaryScreen();
    auto context =
        ui::StartProgram(folder, screen ? screen->availableGeometry().size() : QSize(), prompter);
    // A failed login ends the program before it takes any command, with nothing saved.
    if (context->loginFailed)
        return 0;
    ui::TFrmMain window(*context, prompter);
    prompter.setParent(&window);
    window.show();
    // Said once the event loop runs the shown window: whoever started the program (a test, a
    // start script with --verbose) knows then that the start went through.
    QTimer::singleShot(0, &window, [] { qCInfo(lcMain) << "window shown"; });
    const int status = application.exec();
    // A job that would not end is still using what the window and the program hold; nothing
    // of it may be destroyed.
    if (window.engineLeftRunning())
        std::_Exit(status);
    return status;
}
