/*
 * Runs the simulator from the command line. It parses --config and --ports-file, loads the
 * terminals, and starts the Simulator. It prints one address line per terminal to stdout, and
 * optionally to a file. It then runs the event loop until SIGINT or SIGTERM quits it, and stops
 * the simulator. Usage errors exit with 2; start-up failures exit with 1.
 */
#include "SignalWatcher.h"
#include "SimConfig.h"
#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <csignal>
#include <cstdio>

using namespace tavrel::sim;

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

QString endpointLine(const EndpointInfo& endpoint) {
    const char* kind = endpoint.transport == Transport::Tcp ? "tcp" : "pty";
    return QStringLiteral("serial=%1 %2=%3")
        .arg(endpoint.serial)
        .arg(QLatin1String(kind), endpoint.address);
}

// Written whole or not at all, so that a script waiting for the file never reads half of it.
bool writePortsFile(const QString& path, const QString& text, QString* error) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it over path only on commit, so a failure
    // leaves any earlier file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

int fail(int code, const QString& message) {
    std::fprintf(stderr, "tavrel-termsim: %s\n", qPrintable(message));
    return code;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrel-termsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves simulated time-attendance terminals over TCP and pseudo-terminals."));
    // Not addHelpOption(): its --help-all promises Qt options this program does not take.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays this help."));
    parser.addOption(helpOption);
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("Terminals to simulate (JSON)."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption portsOption(
        QStringLiteral("ports-file"),
        QStringLiteral("Also write the address lines to FILE once every terminal listens."),
        QStringLiteral("FILE"));
    parser.addOption(configOption);
    parser.addOption(portsOption);
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(kExitUsage, parser.errorText());
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return fail(
            kExitUsage,
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    if (!parser.isSet(configOption))
        return fail(kExitUsage, QStringLiteral("--config FILE is required"));

    const SimConfig config = LoadSimConfig(parser.value(configOption));
    if (!config.ok())
        return fail(kExitUsage, config.error);

    SignalWatcher stopSignals({SIGINT, SIGTERM});
    if (!stopSignals.isValid())
        return fail(kExitFailure, QStringLiteral("cannot watch for SIGINT and SIGTERM"));
    // Quitting makes exec() return, so the simulator is stopped before main returns.
    QObject::connect(&stopSignals, &SignalWatcher::received, &app,
                     [] { QCoreApplication::quit(); });

    Simulator simulator(config.terminals);
    QString error;
    if (!simulator.start(&error))
        return fail(kExitFailure, error);

    QString lines;
    for (const EndpointInfo& endpoint : simulator.endpoints())
        lines += endpointLine(endpoint) + QLatin1Char('\n');
    // The lines go to stdout first and are flushed at once, so a process reading the pipe sees
    // them while the terminals keep running.
    std::fputs(qPrintable(lines), stdout);
    std::fflush(stdout);
    // A ports file that cannot be written ends the program with code 1, even though every terminal
    // already listens.
    if (parser.isSet(portsOption) && !writePortsFile(parser.value(portsOption), lines, &error))
        return fail(kExitFailure,
                    QStringLiteral("cannot write %1: %2").arg(parser.value(portsOption), error));

    const int code = app.exec();
    simulator.stop();
    return code;
}
