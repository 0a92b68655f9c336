#include "MonitorCommand.h"

#include "BackgroundRun.h"
#include "ExitCode.h"
#include "StandardStreams.h"
#include "StopSignals.h"
#include "TabSeparated.h"
#include "engine/BackgroundDownloads.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

namespace tavrel::cli {
namespace {

const QString kInterval = QStringLiteral("interval");
const QString kJson = QStringLiteral("json");
const QString kAfterId = QStringLiteral("after-id");
constexpr qint64 kDefaultIntervalSeconds = 5; // the monitoring tab's poll
constexpr qint64 kMaxIntervalSeconds = 86400;

// number, name, time, status, terminal number, verify mode.
QString plainLine(const monitoring::MonitorRow& row) {
    return TabSeparated({row.userid, row.name, row.timeText(), row.statusText,
                         QString::number(row.terminalNo), row.attFlagName});
}

QString jsonLine(const monitoring::MonitorRow& row) {
    const QJsonObject object{{QStringLiteral("Logid"), row.logid},
                             {QStringLiteral("number"), row.userid},
                             {QStringLiteral("name"), row.name},
                             {QStringLiteral("time"), row.timeText()},
                             {QStringLiteral("status"), row.statusText},
                             {QStringLiteral("statusNumber"), row.status},
                             {QStringLiteral("terminal"), row.terminalNo},
                             {QStringLiteral("verifyMode"), row.attFlagName}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// What ends the command when its output is gone: records stored since the last line that
// went out are in the database, still new on their terminals, and printed again by
// `monitor --after-id` with the last `Logid` the reader saw.
int outputLost(const CheckedOutput& output) {
    err() << "monitor: standard output cannot be written (" << output.error()
          << "); no record after the last line printed was marked read\n";
    err().flush();
    return ExitFailure;
}

int runMonitor(const ParsedOptions& options) {
    int exitCode = ExitFailure;
    auto background = OpenBackgroundRun(options, &exitCode);
    if (!background)
        return exitCode;
    TerminalRun& run = *background->terminals;
    if (engine::OperationRunner::CountCheckedTerminals(run.items()) == 0) {
        run.view().showNotice(terminal::MessageText("Msg40", QStringLiteral("尚未选择考勤机！")));
        return ExitUsage;
    }
    run.view().setBackground(true);
    // Ctrl-C and SIGTERM stop the poll in progress as the stop button does: a terminal that
    // keeps the link waiting cannot hold the command. What was stored is committed and nothing
    // more is marked read; the next poll fetches the rest.
    const StopSignals stop(&run.runner());

    const bool json = options.isSet(kJson);
    CheckedOutput output;
    monitoring::MonitorSession session(
        background->database(), [&](const monitoring::MonitorRow& row, int) {
            if (output.writeLine(json ? jsonLine(row) : plainLine(row)))
                return true;
            // The pass ends at its next block; the terminal hears no mark for this download.
            run.runner().stop();
            return false;
        });
    if (!engine::StartMonitoring(session, run.runner(), run.view()))
        return ExitFailure;
    if (options.isSet(kAfterId) &&
        !session.replayAfter(options.integer(kAfterId), background->statuses)) {
        if (!session.passingOn())
            return outputLost(output);
        err() << "monitor: the stored records cannot be read\n";
        return ExitFailure;
    }
    const std::chrono::seconds interval{options.integer(kInterval, kDefaultIntervalSeconds)};
    do {
        // Nothing is downloaded while the database is away; the poll waits for it.
        if (!background->databaseAnswers())
            continue;
        session.setDatabase(background->database());
        engine::RunMonitorPass(run.runner(), run.link(), *background->records, session,
                               run.items());
        if (!session.passingOn())
            return outputLost(output);
    } while (stop.sleep(interval));
    session.end();
    return ExitSuccess;
}

} // namespace

const Command& MonitorCommand() {
    static const Command command{
        .name = QStringLiteral("monitor"),
        .summary = QStringLiteral("poll the terminals for new records and print each one"),
        .options = {TerminalsOption(),
                    {.name = kInterval,
                     .valueName = QStringLiteral("S"),
                     .description = QStringLiteral("Seconds between polls (default 5)."),
                     .range = IntegerRange{1, kMaxIntervalSeconds}},
                    {.name = kJson,
                     .description = QStringLiteral(
                         "One JSON object per record: Logid, number, name, time, status, "
                         "statusNumber, terminal, verifyMode.")},
                    {.name = kAfterId,
                     .valueName = QStringLiteral("N"),
                     .description = QStringLiteral(
                         "First print the stored records with a Logid above N, oldest first."),
                     .range = IntegerRange{0, std::numeric_limits<qint64>::max()}}},
        .run = runMonitor};
    return command;
}

} // namespace tavrel::cli
