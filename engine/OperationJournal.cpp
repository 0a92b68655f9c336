/*
 * Carries the runner's outcomes into the database. Each turn becomes a fleet health report. Each
 * operation that is not read-only, has turns, and (if quiet) downloaded something becomes an audit
 * row, whose result text AuditResult builds from turn states and download counts. Nothing is
 * written when no connection is available.
 */
#include "OperationJournal.h"

#include "audit/AuditTrail.h"
#include "fleet/FleetHealth.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace tavrel::engine {
namespace {
Q_LOGGING_CATEGORY(lcJournal, "tavrel.engine.journal")

QString turnState(const TurnOutcome& turn) {
    // Order matters: busy is tested first because a busy turn was never connected. Stopped is only
    // reported for connected turns.
    if (turn.busy)
        return QStringLiteral("in use elsewhere");
    if (!turn.connected)
        return QStringLiteral("unreachable");
    if (turn.stopped)
        return QStringLiteral("stopped");
    return turn.reached ? QStringLiteral("done") : QStringLiteral("failed");
}
} // namespace

QString AuditResult(const OperationSummary& operation) {
    QStringList parts;
    int downloaded = 0;
    bool anyDownload = false;
    for (const TurnOutcome& turn : operation.turns) {
        if (turn.downloaded) {
            anyDownload = true;
            downloaded += *turn.downloaded;
        }
        const QString state = turnState(turn);
        if (state != QLatin1String("done"))
            parts << turn.label + u' ' + state;
    }
    // Example: turn A is done with 5 records and turn B is unreachable, giving "B unreachable; 5
    // records". All turns done with no download gives "done".
    QString result = parts.isEmpty() ? QStringLiteral("done") : parts.join(QStringLiteral("; "));
    if (anyDownload)
        result += QStringLiteral("; %1 records").arg(downloaded);
    return result;
}

void DatabaseJournal::turnEnded(const TurnOutcome& turn) {
    const app::DatabaseConnection* db = m_database ? m_database() : nullptr;
    if (!db)
        return;
    fleet::TurnReport report{
        turn.number,     QDateTime::currentDateTime(), turn.reached,
        turn.lastLine,   turn.watch.lastCounts(),      turn.watch.recordAlarm(),
        turn.downloaded, turn.watch.lastReply(),       turn.stopped};
    // Only the first refusal is logged by this journal; later ones pass silently.
    if (!fleet::RecordTurn(*db, report) && !m_fleetFailureLogged) {
        m_fleetFailureLogged = true;
        qCWarning(lcJournal) << "terminal health is not being kept: the database refused it";
    }
}

void DatabaseJournal::operationEnded(const OperationSummary& operation) {
    if (operation.readsOnly || operation.turns.empty())
        return;
    // A background pass that brought nothing changed nothing.
    if (operation.quiet &&
        std::none_of(operation.turns.begin(), operation.turns.end(),
                     [](const TurnOutcome& turn) { return turn.downloaded.value_or(0) > 0; }))
        return;
    const app::DatabaseConnection* db = m_database ? m_database() : nullptr;
    if (!db)
        return;
    QStringList labels;
    for (const TurnOutcome& turn : operation.turns)
        labels << turn.label;
    // Every turn's label is listed, including failed ones; the result text says which of them did
    // not finish.
    audit::AppendAudit(*db, operation.name, labels, AuditResult(operation));
}

} // namespace tavrel::engine
