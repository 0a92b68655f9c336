/*
 * Stores settings results in the database: status names and characters in the Status table, and a
 * terminal's new IP address in the FingerClient row. StoreStatusNames expands a terminal's name
 * list into texts for all statuses and passes the table to StoreStatusRows. StoreStatusRows
 * updates every row in one transaction and returns the table as EnsureStatusRows reads it after
 * the commit. RegisterNetworkAddress rewrites the address in the spelling DottedIpv4 gives.
 */
#include "SettingsStorage.h"

#include "NetworkBlock.h"
#include "StatusList.h"
#include "app/DatabaseTransaction.h"
#include "link/TerminalAddress.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::settings {

QStringList StatusTexts(const app::StatusTable& table) {
    QStringList texts;
    // One text per status, in status order.
    for (int s = 0; s < app::StatusTable::kStatusCount; ++s)
        texts << table.entry(s)->statusText;
    return texts;
}

app::StatusRowsResult StoreStatusNames(const app::DatabaseConnection& db,
                                       const QStringList& names) {
    // Reading the rows first keeps each status's stored character; only the texts are replaced. An
    // error result is returned unchanged.
    const auto ensured = app::EnsureStatusRows(db);
    if (!ensured.table)
        return ensured;
    app::StatusTable table = *ensured.table;
    // StatusTextsFromList pads the list to kStatusCount texts, so texts.at(s) stays in range.
    const QStringList texts = StatusTextsFromList(names);
    for (int s = 0; s < app::StatusTable::kStatusCount; ++s) {
        app::StatusEntry entry = *table.entry(s);
        entry.statusText = texts.at(s);
        table.setEntry(s, entry);
    }
    return StoreStatusRows(db, table);
}

app::StatusRowsResult StoreStatusRows(const app::DatabaseConnection& db,
                                      const app::StatusTable& table) {
    // The transaction is opened before EnsureStatusRows, so inserted default rows and the updates
    // are committed together; any return before commit leaves them uncommitted.
    app::DatabaseTransaction transaction(db.database());
    if (const auto ensured = app::EnsureStatusRows(db); !ensured.table)
        return ensured;
    QSqlQuery update(db.database());
    if (!update.prepare(QStringLiteral("Update Status set StatusChar=:StatusChar, "
                                       "StatusText=:StatusText where Statusid=:Statusid")))
        return {std::nullopt, update.lastError().text()};
    for (int s = 0; s < app::StatusTable::kStatusCount; ++s) {
        update.bindValue(QStringLiteral(":StatusChar"), table.entry(s)->statusChar);
        update.bindValue(QStringLiteral(":StatusText"), table.entry(s)->statusText);
        // Statusid is the status index itself, from 0 up to kStatusCount - 1.
        update.bindValue(QStringLiteral(":Statusid"), s);
        if (!update.exec())
            return {std::nullopt, update.lastError().text()};
    }
    if (!transaction.commit())
        return {std::nullopt, db.database().lastError().text()};
    // The table is re-read after the commit so the caller gets what was actually stored.
    return app::EnsureStatusRows(db);
}

bool RegisterNetworkAddress(terminal::TerminalSession& session, const app::DatabaseConnection& db,
                            const QString& ipAddress) {
    const auto mode = session.machine().LinkMode;
    if (mode == link::Transport::Serial)
        return true;
    // The registry names the host the terminal was given, in the one spelling every reader
    // takes for it: "010.0.0.9" would be 8.0.0.9 to the resolver.
    const auto octets = ParseDottedAddress(ipAddress);
    if (!octets)
        return false;
    const QString address = link::DottedIpv4(*octets);
    QSqlQuery update(db.database());
    if (!update.prepare(QStringLiteral(
            "Update FingerClient set IPAddress=:IPAddress where Clientid=:Clientid")))
        return false;
    update.bindValue(QStringLiteral(":IPAddress"), address);
    // The registry row is found by the machine's SerialNo written as decimal text.
    update.bindValue(QStringLiteral(":Clientid"), QString::number(session.machine().SerialNo));
    if (!update.exec())
        return false;
    // Only a TCP connection also updates the address shown on the list item; the other non-serial
    // modes change just the database row.
    if (mode == link::Transport::Tcp) {
        session.item().record.ipAddress = address;
    }
    return true;
}

} // namespace tavrel::settings
