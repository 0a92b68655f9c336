/*
 * Prepares a statement on a raw SQLite handle, binds the named values into it, steps through every
 * row and collects column 0 as strings. A unique_ptr with the Finalize deleter releases the
 * prepared statement on every return path. Bind decides how each value goes in: as an integer, as
 * NULL or as UTF-8 text.
 */
#include "SqliteFirstColumn.h"

#include <memory>
#include <sqlite3.h>

namespace tavrel::personnel {
namespace {

// Deleter for the unique_ptr; finalizing a null statement is a no-op in SQLite, so a failed
// prepare needs no special case.
struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Whole numbers go in as numbers, so that they compare with numeric columns as the driver's
// do; a null value as NULL; anything else as its text.
int Bind(sqlite3_stmt* statement, int index, const QVariant& value) {
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    // Variant types not listed above, such as a double or a bool, go in as their string form; a
    // double 1.5 is bound as the text "1.5".
    default: {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because `text` is destroyed when this
        // scope ends.
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                 SQLITE_TRANSIENT);
    }
    }
}

} // namespace

std::optional<QStringList> SqliteFirstColumn(sqlite3* handle, const QString& statement,
                                             const QVariantMap& values, QString& error) {
    const auto failed = [&] {
        error = QString::fromUtf8(sqlite3_errmsg(handle));
        return std::nullopt;
    };
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    const int preparing =
        sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &prepared, nullptr);
    // The statement is wrapped before the result is checked, so whatever prepare left behind is
    // finalized.
    const Statement query(prepared);
    if (preparing != SQLITE_OK)
        return failed();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Keys must carry their prefix, for example ":userid"; SQLite answers 0 for a name the
        // statement does not contain.
        const int index = sqlite3_bind_parameter_index(prepared, it.key().toUtf8().constData());
        if (index == 0) {
            error = QStringLiteral("no parameter %1").arg(it.key());
            return std::nullopt;
        }
        if (Bind(prepared, index, it.value()) != SQLITE_OK)
            return failed();
    }
    QStringList texts;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(prepared)) == SQLITE_ROW) {
        const auto* cell = reinterpret_cast<const char*>(sqlite3_column_text(prepared, 0));
        // Calling sqlite3_column_bytes after sqlite3_column_text gives the length of that UTF-8
        // text, so embedded NULs are kept.
        texts << (cell ? QString::fromUtf8(cell, sqlite3_column_bytes(prepared, 0)) : QString());
    }
    // An error partway through drops every row already collected.
    if (stepped != SQLITE_DONE)
        return failed();
    return texts;
}

} // namespace tavrel::personnel
