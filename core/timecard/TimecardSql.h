#pragma once

#include "app/DatabaseConnection.h"
#include "timecard/StoreResult.h"

#include <QSqlQuery>
#include <QVariantList>

namespace tavrel::timecard {

// Prepares and runs `statement` with `values` bound in order; false with the failure in
// *result (DatabaseError) when the database refuses it.
bool RunStatement(QSqlQuery& query, const QString& statement, const QVariantList& values,
                  StoreResult* result);

// Leaves the audit row of a change that landed or failed in the database (a refused entry
// changed nothing and leaves none), and hands the result on.
StoreResult Audited(const app::DatabaseConnection& db, const QString& operation,
                    const StoreResult& result);

} // namespace tavrel::timecard
