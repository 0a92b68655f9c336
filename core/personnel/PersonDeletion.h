#pragma once

#include "app/DatabaseConnection.h"

#include <QSqlError>
#include <QString>
#include <QStringList>

namespace tavrel::personnel {

struct PersonDeletionResult {
    bool ok = false;
    bool personStored = false; // a `Userinfo` row was deleted
    QSqlError error;           // when not ok: nothing was deleted
    QStringList filesLeft;     // template files that could not be removed
};

// Deletes the person with everything that belongs to them: the `Userinfo` row, their
// attendance records and the rows of the attendance tables, their pairings, all in one
// transaction, then their template files once the rows are gone for good. A table the
// database does not have holds nothing of the person. Terminals are not touched.
PersonDeletionResult DeletePersonData(const app::DatabaseConnection& db,
                                      const QString& programFolder, const QString& userid);

// Leaving the editor without saving a new person: the templates enrolled for the number typed
// are removed, unless a stored person has that number (they are theirs). The files removed.
QStringList DiscardUnsavedTemplates(const app::DatabaseConnection& db, const QString& programFolder,
                                    const QString& userid);

} // namespace tavrel::personnel
