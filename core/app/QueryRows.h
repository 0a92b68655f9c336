#pragma once

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::app {

// A loop over QSqlQuery::next() stops at the last row and also where the database failed
// part-way through the rows (a page it cannot read, a row it cannot compute, a lost server):
// only the query's error tells the two apart. True when the loop saw every row; otherwise
// the rows read are not the list and lastError() says why.
inline bool AllRowsRead(const QSqlQuery& query) {
    return !query.lastError().isValid();
}

} // namespace tavrel::app
