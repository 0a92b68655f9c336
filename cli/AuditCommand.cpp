/*
 * The `audit` command: it checks the option combination and the --from and --to dates, opens the
 * program folder's database, and then either checks the trail's hash chain or prints every loaded
 * entry, one line each, as tab-separated fields or as a compact JSON object. Usage errors are all
 * found before the session is opened, so a refused call never touches the database. AuditCommand
 * builds the command description once and hands it runAudit as the step to run.
 */
#include "AuditCommand.h"

#include "CliContext.h"
#include "ExitCode.h"
#include "StandardStreams.h"
#include "TabSeparated.h"
#include "audit/AuditTrail.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tavrel::cli {
namespace {

const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kJson = QStringLiteral("json");
const QString kVerify = QStringLiteral("verify");
// A text that does not fit this pattern gives an invalid QDate, which runAudit turns into a usage
// error naming the option.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QString textLine(const audit::AuditEntry& entry) {
    // Field order of a text line: time, program, OS user, operation, terminals, result, joined by
    // TabSeparated.
    return TabSeparated({audit::AuditTimeText(entry.time), entry.program, entry.osUser,
                         entry.operation, entry.terminals, entry.result});
}

QString jsonLine(const audit::AuditEntry& entry) {
    const QJsonObject object{{QStringLiteral("time"), audit::AuditTimeText(entry.time)},
                             {QStringLiteral("program"), entry.program},
                             {QStringLiteral("user"), entry.osUser},
                             {QStringLiteral("operation"), entry.operation},
                             {QStringLiteral("terminals"), entry.terminals},
                             {QStringLiteral("result"), entry.result}};
    // Compact output keeps each object on a single line, so --json prints exactly one object per
    // entry line.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Exit 0 with the number of rows checked, or 1 naming the first row that does not match.
int verifyTrail(const app::DatabaseConnection& db) {
    // An empty result means the trail could not be read at all, which is reported apart from a row
    // that fails its hash.
    const auto verification = audit::VerifyAudit(db);
    if (!verification) {
        err() << "the audit trail cannot be read\n";
        return ExitFailure;
    }
    // A set brokenLogid marks the first row whose hash does not match; `verified` counts the rows
    // before it that passed.
    if (verification->brokenLogid) {
        err() << QStringLiteral("audit row %1 (%2) does not match its hash: it was changed or "
                                "added outside the program, or a row before it was removed; "
                                "%3 rows before it verified\n")
                     .arg(QString::number(*verification->brokenLogid), verification->brokenTime,
                          QString::number(verification->verified));
        return ExitFailure;
    }
    out() << QStringLiteral("%1 rows verified\n").arg(verification->verified);
    return ExitSuccess;
}

int runAudit(const ParsedOptions& options) {
    // --verify always covers the whole trail, so any filter or format option given with it is a
    // usage error.
    if (options.isSet(kVerify) &&
        (options.isSet(kFrom) || options.isSet(kTo) || options.isSet(kJson)))
        return options.usageError(
            QStringLiteral("--verify checks the whole trail and takes no --from, --to or --json"));
    // A bound whose option is absent stays a default-constructed, invalid QDate and is passed to
    // LoadAudit that way.
    QDate dates[2];
    const QString names[2] = {kFrom, kTo};
    for (int i = 0; i < 2; ++i) {
        if (!options.isSet(names[i]))
            continue;
        dates[i] = QDate::fromString(options.value(names[i]), kDateFormat);
        if (!dates[i].isValid())
            return options.usageError(
                QStringLiteral("--%1 takes a date as YYYY-MM-DD").arg(names[i]));
    }
    // Opened without the folder lock (false), since neither reading nor verifying changes
    // anything.
    const auto session = OpenCliSession(options.home(), false);
    if (!session)
        return ExitFailure;
    if (options.isSet(kVerify))
        return verifyTrail(session->db());
    const auto entries = audit::LoadAudit(session->db(), dates[0], dates[1]);
    if (!entries) {
        err() << "the audit trail cannot be read\n";
        return ExitFailure;
    }
    for (const audit::AuditEntry& entry : *entries)
        out() << (options.isSet(kJson) ? jsonLine(entry) : textLine(entry)) << '\n';
    return ExitSuccess;
}

} // namespace

const Command& AuditCommand() {
    // Built on the first call only; every later call returns the same object.
    static const Command command{
        .name = QStringLiteral("audit"),
        .summary = QStringLiteral("the trail of changes to terminals and the database"),
        .options = {{.name = kFrom,
                     .valueName = QStringLiteral("DATE"),
                     .description = QStringLiteral("From this day on (YYYY-MM-DD).")},
                    {.name = kTo,
                     .valueName = QStringLiteral("DATE"),
                     .description = QStringLiteral("Up to this day (YYYY-MM-DD).")},
                    {.name = kJson, .description = QStringLiteral("One JSON object a line.")},
                    {.name = kVerify,
                     .description = QStringLiteral(
                         "Check every row against its hash and the row before it; exit 1 "
                         "naming the first that does not match.")}},
        .run = runAudit};
    return command;
}

} // namespace tavrel::cli
