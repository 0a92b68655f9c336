#pragma once

#include "app/DatabaseConnection.h"
#include "app/StatusTable.h"
#include "terminal/TerminalSession.h"

#include <QStringList>

// What the settings operations leave in the database.
namespace tavrel::settings {

// The status list a write sends: `StatusText` of statuses 0 to 15.
QStringList StatusTexts(const app::StatusTable& table);

// Stores a status list read from a terminal: each status in use gets its name, every other
// status its number as text. All rows or none; rows missing before get their defaults
// first. The table as stored afterwards, or the error.
app::StatusRowsResult StoreStatusNames(const app::DatabaseConnection& db, const QStringList& names);

// Stores the characters and texts of all 16 statuses as edited in the status dialog, all rows
// or none; rows missing before get their defaults first. The table as stored afterwards.
app::StatusRowsResult StoreStatusRows(const app::DatabaseConnection& db,
                                      const app::StatusTable& table);

// After a terminal accepted a new network block: the registry row of the current terminal
// takes the new IP address, so that the next connection finds it, except on an RS485 bus,
// where the row holds the COM port; over TCP the list item shows it too. False when the
// database refused; the terminal keeps the address either way.
bool RegisterNetworkAddress(terminal::TerminalSession& session, const app::DatabaseConnection& db,
                            const QString& ipAddress);

} // namespace tavrel::settings
