/*
 * Keeps a background command's database usable across outages. databaseAnswers probes the
 * connection with a trivial query; after a failure it records an Outage and, on later calls,
 * retries reopenDatabase with a pause that doubles on each failure. reopenDatabase replaces the
 * context's connection and rebuilds the record storage over it. OpenBackgroundRun assembles the
 * run from a TerminalRun and a copy of the start-up status table.
 */
#include "BackgroundRun.h"

#include "ExitCode.h"
#include "StandardStreams.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace tavrel::cli {
namespace {

// A statement every database answers without touching a table.
bool Answers(const app::DatabaseConnection& database, QString* error) {
    QSqlQuery probe(database.database());
    if (probe.exec(QStringLiteral("SELECT 1")) && probe.next())
        return true;
    *error = probe.lastError().text();
    return false;
}

} // namespace

bool BackgroundRun::databaseAnswers() {
    QString error;
    if (!m_outage) {
        if (Answers(database(), &error))
            return true;
        err() << "the database does not answer; no terminal is read until it is back: " << error
              << "\n";
        err().flush();
        // An already expired deadline, so the first reopen is attempted in this same call; the
        // message above is printed only once per outage.
        m_outage = Outage{QDeadlineTimer(0), kFirstReopenPause};
    }
    if (!m_outage->nextAttempt.hasExpired())
        return false;
    if (!reopenDatabase()) {
        // The deadline takes the current pause before it doubles: successive failures wait 1, 2,
        // 4, 8, 16, 30, 30 s.
        m_outage->nextAttempt.setRemainingTime(m_outage->pause);
        m_outage->pause = std::min(m_outage->pause * 2, kLongestReopenPause);
        return false;
    }
    m_outage.reset();
    err() << "the database answers again\n";
    err().flush();
    return true;
}

bool BackgroundRun::reopenDatabase() {
    CliContext& context = terminals->context();
    auto opened = app::OpenDatabase(context.settings.DBConnection, context.folder);
    QString error;
    // A new connection that opens but does not answer the probe is dropped, and the old one stays
    // in place.
    if (!opened.ok() || !Answers(*opened.connection, &error))
        return false;
    // The storage's statements belong to the old connection: they go before it does.
    records.reset();
    // Assigning here destroys the old connection, which is why the record storage was reset before
    // this line.
    context.database = std::move(opened.connection);
    records = std::make_unique<engine::RecordRun>(*context.database, statuses,
                                                  context.settings.AutoDelRec, terminals->view());
    return true;
}

std::optional<BackgroundRun> OpenBackgroundRun(const ParsedOptions& options, int* exitCode,
                                               TerminalRun::Locking locking) {
    auto terminals = TerminalRun::Open(options, exitCode, locking);
    if (!terminals)
        return std::nullopt;
    CliContext& context = terminals->context();
    if (!context.statuses) { // start-up has said why
        *exitCode = ExitFailure;
        return std::nullopt;
    }
    // The run keeps its own copy of the status table; a later reopen builds the new storage over
    // this same copy.
    app::StatusTable statuses = *context.statuses;
    auto records = std::make_unique<engine::RecordRun>(
        *context.database, statuses, context.settings.AutoDelRec, terminals->view());
    return BackgroundRun(std::move(terminals), std::move(records), std::move(statuses));
}

} // namespace tavrel::cli
