/*
 * Stores record-read replies in Checkinout with one multi-row INSERT … ON CONFLICT DO NOTHING. A
 * statement is prepared once for each row count, cached in m_statements and finalized by the
 * destructor. insert counts the whole records in the blocks, takes the statement for that count
 * and writes each record's user id and "yyyy-MM-dd HH:mm:ss" time into zero-ended thread-local
 * buffers. It then binds six parameters per row and steps once. dayText keeps the date text of the
 * last day seen, so rows that share a day decode their date only once.
 */
#include "SqliteBlockInsert.h"

#include "RecordLogging.h"
#include "app/DatabaseQueries.h"
#include "app/SqliteRowInsert.h"
#include "protocol/AttendanceRecordPayload.h"

#include <charconv>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace tavrel::records {
namespace {

const char kInsert[] =
    "Insert into Checkinout(Userid,Checktime,Checktype,Sensorid,WorkType,AttFlag) "
    "values(?,?,?,?,?,?)";
// Appended once for each row after the first, so the statement for n rows has 6n parameters.
const char kRowValues[] = ",(?,?,?,?,?,?)";
// Only a refusal by the unique index means "already stored"; every other constraint fails
// the statement.
const char kSkipStored[] = " ON CONFLICT (Userid, CheckTime) DO NOTHING";
constexpr int kColumns = 6;
constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr int kTimeTextSize = 19; // yyyy-MM-dd HH:mm:ss
// The clock part is written from this offset on, straight after the date and its space.
constexpr int kDayTextSize = 11;  // yyyy-MM-dd and the space

// Bound texts of one row, each ended by a zero byte; they must stay put until the statement
// has run.
struct RowText {
    // to_chars is given one byte less than the array, so the zero byte written after the digits
    // always fits.
    std::array<char, 21> userid;
    std::array<char, kTimeTextSize + 1> time;
};

void TwoDigits(char* at, std::uint32_t value) {
    // Takes a value below 100; 7 gives "07".
    at[0] = char('0' + value / 10);
    at[1] = char('0' + value % 10);
}

// A text bound with its length SQLite has to copy to end it by a zero byte before the
// table's check on `CheckTime` can read it, for every row; one bound up to its zero byte is
// read where it lies.
int BindTerminated(sqlite3_stmt* statement, int column, const char* text) {
    // Length -1 makes SQLite read up to the zero byte. SQLITE_STATIC means the buffer must stay
    // unchanged until the statement has stepped.
    return sqlite3_bind_text(statement, column, text, -1, SQLITE_STATIC);
}

int BindText(sqlite3_stmt* statement, int column, const QByteArray& text) {
    // A null array binds NULL, while an empty non-null array binds empty text.
    if (text.isNull())
        return sqlite3_bind_null(statement, column);
    return sqlite3_bind_text(statement, column, text.constData(), int(text.size()), SQLITE_STATIC);
}

} // namespace

SqliteBlockInsert::SqliteBlockInsert(const QSqlDatabase& db) : m_handle(app::SqliteHandle(db)) {
    if (!m_handle)
        return;
    // sqlite3_limit with -1 only reads the limit. A limit of 32766 parameters gives 5461 rows.
    m_mostRows = sqlite3_limit(m_handle, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / kColumns;
    // A database without the unique index cannot skip stored rows this way.
    if (!statement(1))
        m_handle = nullptr;
}

SqliteBlockInsert::~SqliteBlockInsert() {
    // Each cached statement is finalized here, which is why this object must go before the
    // connection closes.
    for (const auto& [rows, statement] : m_statements)
        sqlite3_finalize(statement);
}

sqlite3_stmt* SqliteBlockInsert::statement(int rows) {
    const auto cached = m_statements.find(rows);
    if (cached != m_statements.end())
        return cached->second;
    QByteArray text(kInsert);
    for (int i = 1; i < rows; ++i)
        text += kRowValues;
    text += kSkipStored;
    sqlite3_stmt* prepared = nullptr;
    // On failure nothing is cached, so the next call for the same count tries again.
    if (sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &prepared, nullptr) != SQLITE_OK) {
        qCDebug(lcRecords) << "block insert not prepared:" << sqlite3_errmsg(m_handle);
        // prepared is null or a partly made statement here, and finalizing either is harmless.
        sqlite3_finalize(prepared);
        return nullptr;
    }
    m_statements.emplace(rows, prepared);
    return prepared;
}

bool SqliteBlockInsert::dayText(std::uint32_t day, protocol::RecordTimeEncoding encoding,
                                char* text) {
    // The date is decoded again only when the day or the encoding differs from the last call.
    if (!m_dayKnown || day != m_day || encoding != m_dayEncoding) {
        // day * 86400 is midnight of that day, so it never exceeds the checkTime it came from; day
        // 2 gives 172800.
        const QDate date = protocol::DecodeRecordTime(day * kSecondsPerDay, encoding).date();
        if (!date.isValid())
            return false;
        const QByteArray written = app::DatabaseTimeText(QDateTime(date, QTime(0, 0))).toLatin1();
        // Only the first 11 characters of the 19 are kept; a text of another length is refused.
        if (written.size() != kTimeTextSize)
            return false;
        std::memcpy(m_dayText.data(), written.constData(), kDayTextSize);
        m_day = day;
        m_dayEncoding = encoding;
        m_dayKnown = true;
    }
    std::memcpy(text, m_dayText.data(), kDayTextSize);
    return true;
}

BlockInsertOutcome SqliteBlockInsert::insert(std::span<const QByteArray> blocks,
                                             const BlockRowRules& rules) {
    BlockInsertOutcome outcome;
    int rows = 0;
    // A block is a count byte followed by records, so (size - 1) / record size counts whole
    // records only. A trailing partial record is ignored.
    for (const QByteArray& block : blocks)
        rows += block.isEmpty() ? 0 : int((block.size() - 1) / protocol::kAttendanceRecordSize);
    // No records means nothing to store: success with zero counts, and no statement is run.
    if (rows == 0) {
        outcome.stored = true;
        return outcome;
    }
    // A row count past the parameter limit has no statement and fails the whole call.
    sqlite3_stmt* const insert = m_handle && rows <= m_mostRows ? statement(rows) : nullptr;
    if (!insert) {
        outcome.error = QStringLiteral("no statement for %1 records").arg(rows);
        return outcome;
    }
    // thread_local keeps the buffers between calls. They are resized only before binding, so the
    // bound pointers stay valid until the step.
    thread_local std::vector<RowText> texts;
    texts.resize(std::size_t(rows));
    std::size_t block = 0;
    qsizetype offset = 1; // of the next record in the block's data
    int bound = SQLITE_OK;
    for (int i = 0; i < rows && bound == SQLITE_OK;
         ++i, offset += protocol::kAttendanceRecordSize) {
        // Moves to the next block when the record would not fit. This also passes over empty
        // blocks, and stays in range because rows counted only whole records.
        while (offset + protocol::kAttendanceRecordSize > blocks[block].size()) {
            ++block;
            offset = 1;
        }
        const protocol::AttendanceRecord record = protocol::DecodeAttendanceRecord(
            QByteArrayView(blocks[block]).sliced(offset, protocol::kAttendanceRecordSize));
        RowText& text = texts[std::size_t(i)];
        *std::to_chars(text.userid.data(), text.userid.data() + text.userid.size() - 1,
                       record.userid)
             .ptr = '\0';
        // Writes "yyyy-MM-dd " into the first 11 bytes of the time text.
        if (!dayText(record.checkTime / kSecondsPerDay, rules.encoding, text.time.data())) {
            outcome.error = QStringLiteral("invalid record time");
            // Drops the rows bound so far from the cached statement before giving up.
            sqlite3_clear_bindings(insert);
            return outcome;
        }
        // For 45296 seconds: 45296/3600 = 12, 45296/60%60 = 34, 45296%60 = 56, giving "12:34:56".
        const std::uint32_t seconds = record.checkTime % kSecondsPerDay;
        char* clock = text.time.data() + kDayTextSize;
        TwoDigits(clock, seconds / 3600);
        clock[2] = ':';
        TwoDigits(clock + 3, seconds / 60 % 60);
        clock[5] = ':';
        TwoDigits(clock + 6, seconds % 60);
        // Index 19, the byte after the 19 characters, ends the time text.
        clock[8] = '\0';
        // Row i takes parameters 6i+1 to 6i+6; row 2 uses 13 to 18.
        const int at = i * kColumns;
        if ((bound = BindTerminated(insert, at + 1, text.userid.data())) != SQLITE_OK ||
            (bound = BindTerminated(insert, at + 2, text.time.data())) != SQLITE_OK ||
            (bound = BindText(insert, at + 3, rules.checkType[record.status])) != SQLITE_OK ||
            (bound = BindText(insert, at + 4, rules.sensorid)) != SQLITE_OK ||
            (bound = sqlite3_bind_int(insert, at + 5, int(record.workType))) != SQLITE_OK)
            break;
        bound = sqlite3_bind_int(insert, at + 6, int(record.attFlag));
    }
    // A failed binding is reported under its own code, and the statement is not stepped.
    const int stepped = bound == SQLITE_OK ? sqlite3_step(insert) : bound;
    // Rows skipped by the conflict clause are not counted as changes.
    const int inserted = sqlite3_changes(m_handle);
    if (stepped != SQLITE_DONE)
        outcome.error = QString::fromUtf8(sqlite3_errmsg(m_handle));
    // Resets so the cached statement can run again. Its next use binds every parameter anew.
    sqlite3_reset(insert);
    if (stepped != SQLITE_DONE)
        return outcome;
    outcome.stored = true;
    outcome.inserted = inserted;
    // 50 rows with 47 inserted gives 3 duplicates.
    outcome.duplicates = rows - inserted;
    return outcome;
}

} // namespace tavrel::records
