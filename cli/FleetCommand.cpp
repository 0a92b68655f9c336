/*
 * Implements `fleet`, which lists every registered terminal's health, and `fleet capacity`, which
 * stores the capacity a terminal's counts are judged against. runList loads the fleet rows, orders
 * them with SortByTrouble and writes one line per terminal to standard output, either as
 * tab-separated text or as one compact JSON object. With --stale, it also writes a line to
 * standard error for each terminal past the limit and exits 1. runCapacity requires at least one
 * limit and a registered terminal before it writes. The text and JSON writers share stateText, but
 * they differ for missing times: text shows "never" and JSON gives null.
 */
#include "FleetCommand.h"

#include "CliContext.h"
#include "ExitCode.h"
#include "StandardStreams.h"
#include "TabSeparated.h"
#include "fleet/FleetOrder.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tavrel::cli {
namespace {

const QString kJson = QStringLiteral("json");
const QString kStale = QStringLiteral("stale");
const QString kTerminal = QStringLiteral("terminal");
const QString kUsers = QStringLiteral("users");
const QString kTemplates = QStringLiteral("templates");
const QString kRecords = QStringLiteral("records");
// Used by timeText; an invalid time, meaning never happened, prints as "never" instead.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString timeText(const QDateTime& time) {
    return time.isValid() ? time.toString(kTimeFormat) : QStringLiteral("never");
}

// Unreachable carries the failure streak, so a streak of 3 reads "unreachable x3". Ok breaks out
// to the final return, so any value not named in the switch also reads "ok".
QString stateText(const fleet::FleetRow& row) {
    switch (fleet::HealthOf(row)) {
    case fleet::Health::Unknown:
        return QStringLiteral("unknown");
    case fleet::Health::Unreachable:
        return QStringLiteral("unreachable x%1").arg(row.failureStreak);
    case fleet::Health::NearlyFull:
        return QStringLiteral("nearly full");
    case fleet::Health::RecordAlarm:
        return QStringLiteral("records past the alarm threshold");
    case fleet::Health::Ok:
        break;
    }
    return QStringLiteral("ok");
}

// number, name, state, last contact, last download (count), new records, users, templates,
// records (each "used/capacity" when a capacity is set), memory use, the last failure line
QString textLine(const fleet::FleetRow& row) {
    using fleet::Memory;
    return TabSeparated(
        {row.number, row.name, stateText(row), timeText(row.lastContact),
         timeText(row.lastDownload) + QStringLiteral(" (%1)").arg(row.lastDownloadCount),
         fleet::UsageText(row, Memory::NewRecords), fleet::UsageText(row, Memory::Users),
         fleet::UsageText(row, Memory::Templates), fleet::UsageText(row, Memory::Records),
         fleet::MemoryUseText(row), row.failureStreak > 0 ? row.lastFailure : QString()});
}

// An absent value becomes JSON null, not a missing key, which keeps every line's keys the same.
QJsonValue optionalValue(const std::optional<int>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

// Times are null when invalid rather than the "never" of the text form, and memoryUse is null
// until counts exist.
QString jsonLine(const fleet::FleetRow& row) {
    QJsonObject object{
        {QStringLiteral("number"), row.number},
        {QStringLiteral("name"), row.name},
        {QStringLiteral("state"), stateText(row)},
        {QStringLiteral("lastContact"),
         row.lastContact.isValid() ? QJsonValue(timeText(row.lastContact)) : QJsonValue()},
        {QStringLiteral("lastDownload"),
         row.lastDownload.isValid() ? QJsonValue(timeText(row.lastDownload)) : QJsonValue()},
        {QStringLiteral("lastDownloadCount"), row.lastDownloadCount},
        {QStringLiteral("failureStreak"), row.failureStreak},
        {QStringLiteral("lastFailure"), row.lastFailure},
        {QStringLiteral("userCapacity"), optionalValue(row.capacity.users)},
        {QStringLiteral("templateCapacity"), optionalValue(row.capacity.templates)},
        {QStringLiteral("recordCapacity"), optionalValue(row.capacity.records)},
        {QStringLiteral("recordAlarm"), optionalValue(row.recordAlarm)},
        {QStringLiteral("memoryUse"),
         row.counts ? QJsonValue(fleet::MemoryFill(row)) : QJsonValue()}};
    // Every key on every line, null until the terminal has told its counts, so that a
    // consumer reads one shape.
    const auto count = [&row](std::int32_t protocol::RecordCounts::*member) {
        return row.counts ? QJsonValue((*row.counts).*member) : QJsonValue();
    };
    object.insert(QStringLiteral("users"), count(&protocol::RecordCounts::UserCount));
    object.insert(QStringLiteral("templates"), count(&protocol::RecordCounts::FingerprintCount));
    object.insert(QStringLiteral("records"), count(&protocol::RecordCounts::RecordCount));
    object.insert(QStringLiteral("newRecords"), count(&protocol::RecordCounts::NewRecordCount));
    // Compact output keeps each object on one line, giving one terminal per line.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Not reached for longer than `hours`, or never reached.
bool stale(const fleet::FleetRow& row, qint64 hours, const QDateTime& now) {
    const auto since = fleet::HoursSinceContact(row, now);
    return !since || *since > double(hours);
}

int runList(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), false);
    if (!session)
        return ExitFailure;
    const auto rows = fleet::LoadFleet(session->db());
    if (!rows) {
        err() << "the terminal health cannot be read\n";
        return ExitFailure;
    }
    const QDateTime now = QDateTime::currentDateTime();
    bool anyStale = false;
    // Every row is printed whether or not it is stale, and stale warnings interleave on standard
    // error in the same trouble order.
    for (const fleet::FleetRow& row : fleet::SortByTrouble(*rows)) {
        out() << (options.isSet(kJson) ? jsonLine(row) : textLine(row)) << '\n';
        if (options.isSet(kStale) && stale(row, options.integer(kStale), now)) {
            anyStale = true;
            err() << row.number << ": not reached for more than " << options.integer(kStale)
                  << " hours\n";
        }
    }
    return anyStale ? ExitFailure : ExitSuccess;
}

// The check that at least one limit is given comes before the session is opened, so a bare `fleet
// capacity --terminal N` exits 2 without touching the database.
int runCapacity(const ParsedOptions& options) {
    if (!options.isSet(kUsers) && !options.isSet(kTemplates) && !options.isSet(kRecords))
        return options.usageError(QStringLiteral("give --users, --templates or --records"));
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    // The terminal is matched by comparing text, so the option value 7 becomes "7" and is looked
    // up exactly as written in row.number.
    const QString number = QString::number(options.integer(kTerminal));
    const auto rows = fleet::LoadFleet(session->db());
    if (!rows)
        return ExitFailure;
    const auto row = std::find_if(rows->begin(), rows->end(), [&number](const fleet::FleetRow& r) {
        return r.number == number;
    });
    if (row == rows->end())
        return options.usageError(QStringLiteral("terminal %1 is not registered").arg(number));
    // A limit that is not set is passed as nullopt, so SetCapacity can tell an absent limit from a
    // given one.
    const auto given = [&options](const QString& name) {
        return options.isSet(name) ? std::optional<int>(int(options.integer(name))) : std::nullopt;
    };
    if (!fleet::SetCapacity(session->db(), number,
                            {given(kUsers), given(kTemplates), given(kRecords)})) {
        err() << "the capacity cannot be stored\n";
        return ExitFailure;
    }
    return ExitSuccess;
}

// The range starts at 1, so the parser refuses a zero capacity before runCapacity runs.
Option limitOption(const QString& name, const char* description) {
    return {.name = name,
            .valueName = QStringLiteral("N"),
            .description = QString::fromLatin1(description),
            .range = IntegerRange{1, 10000000}};
}

} // namespace

// --stale accepts 0 through 1000000 hours. The capacity subcommand's --terminal takes the
// kUnsigned32 range and is required.
const Command& FleetCommand() {
    static const Command command{
        .name = QStringLiteral("fleet"),
        .summary = QStringLiteral("every terminal's health, most trouble first"),
        .options = {{.name = kJson, .description = QStringLiteral("One JSON object a line.")},
                    {.name = kStale,
                     .valueName = QStringLiteral("HOURS"),
                     .description = QStringLiteral(
                         "Exit status 1 when a terminal was not reached for longer than this."),
                     .range = IntegerRange{0, 1000000}}},
        .run = runList,
        .subCommands = {
            Command{.name = QStringLiteral("capacity"),
                    .summary = QStringLiteral("the memory capacity a terminal is judged against"),
                    .options = {{.name = kTerminal,
                                 .valueName = QStringLiteral("N"),
                                 .description = QStringLiteral("Terminal number."),
                                 .required = true,
                                 .range = kUnsigned32},
                                limitOption(kUsers, "Users it holds."),
                                limitOption(kTemplates, "Fingerprint templates it holds."),
                                limitOption(kRecords, "Attendance records it holds.")},
                    .run = runCapacity}}};
    return command;
}

} // namespace tavrel::cli
