// tavrel: the desktop program.
#include "app/MainWindow.h"
#include "app/ProgramFolder.h"
#include "app/ProgramLock.h"
#include "app/ProgramStart.h"
#include "app/Prompter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>

using namespace tavrel;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrel 管理软件"));

    QCommandLineParser parser;
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Program folder."),
                                  QStringLiteral("DIR"));
    parser.addOption(home);
    parser.addHelpOption();
    parser.process(application);

    const QString folder = app::ResolveProgramFolder(parser.value(home));
    // One desktop program per program folder; a second start leaves quietly.
    app::ProgramLock lock(folder);
    if (!lock.tryLock())
        return 0;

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
    return application.exec();
}
