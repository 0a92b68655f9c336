#pragma once

#include <QSqlError>
#include <QString>

namespace tavrel::timecard {

enum class StoreOutcome {
    Done,
    NotFound,          // no such shift or holiday
    Exists,            // a shift of that name, or a holiday on that date, is stored already
    UnknownDepartment, // detail: the id
    UnknownPerson,     // detail: the numbers not found
    DatabaseError,     // nothing was changed
};

struct StoreResult {
    StoreOutcome outcome = StoreOutcome::Done;
    QString detail;
    QSqlError error;
    bool ok() const { return outcome == StoreOutcome::Done; }
};

} // namespace tavrel::timecard
