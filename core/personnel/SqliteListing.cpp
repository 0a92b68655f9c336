/*
 * Runs statements straight through the SQLite library, with the same prepare and bind steps as
 * SqliteFirstColumn. SqliteEachRow steps the statement and passes each row to a callback.
 * SqliteValue turns one column of that row into a variant. SqliteListing builds on SqliteEachRow:
 * it collects column 0 as strings and uses KeyOf to encode the remaining columns into a byte key.
 * It starts a new run whenever that key differs from the previous row's key.
 */
#include "SqliteListing.h"

#include <memory>
#include <sqlite3.h>
#include <string>

namespace tavrel::personnel {
namespace {

// Deleter for the unique_ptr; finalizing a null statement does nothing, so a failed prepare is
// covered.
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
    // Other variant types, such as double or bool, are bound as their string form.
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                 SQLITE_TRANSIENT);
    }
    }
}

// A row's columns after the first as SQLite holds them, each with its type, so that two rows
// compare alike exactly when every column is equal (a whole number is never equal to a text).
void KeyOf(sqlite3_stmt* row, int columns, std::string& key) {
    // The caller reuses one buffer for every row, so the key must be cleared first.
    key.clear();
    for (int column = 1; column < columns; ++column) {
        const int type = sqlite3_column_type(row, column);
        // The type byte comes first, so the integer 1 and the text "1" give different keys.
        key += char(type);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 number = sqlite3_column_int64(row, column);
            // Integers and reals are appended as their raw fixed-size bytes, so no separator is
            // needed after them.
            key.append(reinterpret_cast<const char*>(&number), sizeof number);
        } else if (type == SQLITE_FLOAT) {
            const double number = sqlite3_column_double(row, column);
            key.append(reinterpret_cast<const char*>(&number), sizeof number);
        } else if (type != SQLITE_NULL) {
            // For text columns this gives the stored bytes without any conversion; it is called
            // before sqlite3_column_bytes, which SQLite requires.
            const void* bytes = sqlite3_column_blob(row, column);
            const int size = sqlite3_column_bytes(row, column);
            // The length prefix keeps column boundaries unambiguous: the texts "ab","c" and
            // "a","bc" have the same bytes but different lengths.
            key.append(reinterpret_cast<const char*>(&size), sizeof size);
            key.append(static_cast<const char*>(bytes), std::size_t(size));
        }
    }
}

} // namespace

bool SqliteEachRow(sqlite3* handle, const QString& statement, const QVariantMap& values,
                   QString& error, const std::function<void(sqlite3_stmt*)>& row) {
    const auto failed = [&] {
        error = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    };
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    const int preparing =
        sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &prepared, nullptr);
    const Statement query(prepared);
    if (preparing != SQLITE_OK)
        return failed();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int index = sqlite3_bind_parameter_index(prepared, it.key().toUtf8().constData());
        if (index == 0) {
            error = QStringLiteral("no parameter %1").arg(it.key());
            return false;
        }
        if (Bind(prepared, index, it.value()) != SQLITE_OK)
            return failed();
    }
    int stepped = SQLITE_ROW;
    // The callback gets the live statement, which is valid only during that call; the next step
    // overwrites it.
    while ((stepped = sqlite3_step(prepared)) == SQLITE_ROW)
        row(prepared);
    // failed() sets `error` and returns false, so any end other than SQLITE_DONE reports the
    // error.
    return stepped == SQLITE_DONE || failed();
}

// The values match the driver's types: qlonglong, double, an invalid variant for NULL, QByteArray
// for blobs, and QString for text.
QVariant SqliteValue(sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(row, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(row, column);
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(row, column);
        return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(row, column));
    }
    // Only SQLITE_TEXT reaches this case, since NULL is handled above, so the text pointer is
    // never null here.
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(row, column));
    }
    }
}

std::optional<ListedTexts> SqliteListing(sqlite3* handle, const QString& statement,
                                         const QVariantMap& values, QString& error) {
    ListedTexts listed;
    std::string previous;
    std::string key;
    const bool read = SqliteEachRow(handle, statement, values, error, [&](sqlite3_stmt* row) {
        const int columns = sqlite3_column_count(row);
        // A single-column statement produces no keys, so `runStarts` stays empty rather than
        // holding 0.
        if (columns > 1) {
            KeyOf(row, columns, key);
            // Example: rows (a,1), (b,1), (c,2) give texts a, b, c and runStarts 0 and 2.
            if (listed.texts.isEmpty() || key != previous)
                listed.runStarts.push_back(listed.texts.size());
            // The swap keeps this row's key as `previous` and hands the old buffer back to `key`
            // for reuse.
            previous.swap(key);
        }
        const auto* cell = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        listed.texts << (cell ? QString::fromUtf8(cell, sqlite3_column_bytes(row, 0)) : QString());
    });
    if (!read)
        return std::nullopt;
    return listed;
}

} // namespace tavrel::personnel
