/*
 * Reads the persons and pairings that user transfers send to a terminal, and stores the persons a
 * backup reads back from one. Each free function prepares one statement, runs it once or once per
 * number, and returns nothing or false with the database's words in *error. TerminalUserMerge
 * prepares its seven statements once in the constructor and reuses them for every person. merge()
 * opens a batch transaction on first use and wraps each person in a savepoint, inside which
 * storeRows() picks update or insert for the `Userinfo` row and then for the `UserPower` row. The
 * batch stays open until commit() or rollback(), and batchDue() and timeUntilDue() tell the caller
 * when to commit.
 */
#include "TerminalUserRows.h"

#include "app/QueryRows.h"

#include <QSqlError>
#include <utility>

namespace tavrel::personnel {
namespace {

// Always false, so callers can write `exec() || Fail(...)`: the result is exec's own, and the
// error is written only when exec fails.
bool Fail(const QSqlQuery& query, QString* error) {
    if (error)
        *error = query.lastError().text();
    return false;
}

// A byte of the user record from a column; 0 when the column holds nothing that fits.
std::uint8_t ByteColumn(const QVariant& value) {
    bool ok = false;
    // For example, " 12 " gives 12, while "300", "-1", "abc" and a null column all give 0.
    const int number = value.toString().trimmed().toInt(&ok);
    return ok && number >= 0 && number <= 0xFF ? std::uint8_t(number) : 0;
}

// Columns in this order: Userid, Pwd, Cardnum, Name, Groupid, UserFlag, MgFlag.
PersonToSend PersonFrom(const QSqlQuery& query) {
    // MgFlag is not range-checked like the two byte columns; a value that is not a number becomes
    // 0 through toInt.
    return PersonToSend{query.value(0).toString(),        query.value(1).toString(),
                        query.value(2).toString(),        query.value(3).toString(),
                        ByteColumn(query.value(4)),       ByteColumn(query.value(5)),
                        query.value(6).toString().toInt()};
}

// The savepoint name is fixed, so one person's savepoint must be released before the next person's
// begins; merge releases it on both the Stored and the Refused path.
const QString kBeginPerson = QStringLiteral("SAVEPOINT person");
const QString kEndPerson = QStringLiteral("RELEASE SAVEPOINT person");
const QString kUndoPerson = QStringLiteral("ROLLBACK TO SAVEPOINT person");

} // namespace

std::optional<std::vector<PersonToSend>>
ReadPairedPersons(const app::DatabaseConnection& db, const QString& clientNumber, QString* error) {
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("Select Userid,Pwd,Cardnum,Name,Groupid,UserFlag,MgFlag "
                                 "from V_UserClient where ClientNumber=? order by Userid"));
    query.addBindValue(clientNumber);
    if (!query.exec()) {
        Fail(query, error);
        return std::nullopt;
    }
    std::vector<PersonToSend> persons;
    while (query.next())
        persons.push_back(PersonFrom(query));
    // A fetch error also ends the loop above, so the query is checked after the loop; on failure
    // the rows gathered so far are dropped.
    if (!app::AllRowsRead(query)) {
        Fail(query, error);
        return std::nullopt;
    }
    return persons;
}

std::optional<std::vector<PersonToSend>> ReadPersons(const app::DatabaseConnection& db,
                                                     const QStringList& userids, QString* error) {
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("Select Userid,Pwd,Cardnum,Name,Groupid,UserFlag,MgFlag "
                                 "from Userinfo where Userid=?"));
    std::vector<PersonToSend> persons;
    for (const QString& userid : userids) {
        // The statement is prepared once and bound anew for each number; finish() below frees the
        // result so the next exec starts clean. A number given twice is read, and returned, twice.
        query.addBindValue(userid);
        if (!query.exec()) {
            Fail(query, error);
            return std::nullopt;
        }
        if (query.next())
            persons.push_back(PersonFrom(query));
        query.finish();
    }
    return persons;
}

std::optional<bool> IsPaired(const app::DatabaseConnection& db, const QString& userid,
                             const QString& clientNumber, QString* error) {
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("Select count(*) from UserPower where Userid=? and ClientNumber=?"));
    query.addBindValue(userid);
    query.addBindValue(clientNumber);
    // A count query that yields no row is treated as a failure too, with whatever lastError holds.
    if (!query.exec() || !query.next()) {
        Fail(query, error);
        return std::nullopt;
    }
    return query.value(0).toInt() > 0;
}

bool RemovePairing(const app::DatabaseConnection& db, const QString& userid,
                   const QString& clientNumber, QString* error) {
    QSqlQuery query(db.database());
    query.prepare(QStringLiteral("Delete from UserPower where Userid=? and ClientNumber=?"));
    query.addBindValue(userid);
    query.addBindValue(clientNumber);
    // Deleting a pairing that does not exist still succeeds.
    return query.exec() || Fail(query, error);
}

// m_db is declared before the queries, so it is initialized first and each query is bound to a
// valid connection.
TerminalUserMerge::TerminalUserMerge(const app::DatabaseConnection& db, QString clientNumber)
    : m_db(db.database()), m_clientNumber(std::move(clientNumber)), m_findPerson(m_db),
      m_updatePerson(m_db), m_updatePersonKeepCard(m_db), m_insertPerson(m_db), m_findPairing(m_db),
      m_updatePairing(m_db), m_insertPairing(m_db) {
    m_findPerson.setForwardOnly(true);
    m_findPerson.prepare(QStringLiteral("Select count(*) from Userinfo where Userid=?"));
    m_updatePerson.prepare(QStringLiteral("Update Userinfo set Pwd=?,Groupid=?,MgFlag=?,"
                                          "UserFlag=?,Cardnum=? where Userid=?"));
    m_updatePersonKeepCard.prepare(
        QStringLiteral("Update Userinfo set Pwd=?,Groupid=?,MgFlag=?,UserFlag=? where Userid=?"));
    m_insertPerson.prepare(QStringLiteral("Insert into Userinfo(Userid,Name,Cardnum,Pwd,Groupid,"
                                          "MgFlag,UserFlag) values(?,?,?,?,?,?,?)"));
    m_findPairing.setForwardOnly(true);
    m_findPairing.prepare(
        QStringLiteral("Select count(*) from UserPower where Userid=? and ClientNumber=?"));
    m_updatePairing.prepare(
        QStringLiteral("Update UserPower set PowerFlag=? where Userid=? and ClientNumber=?"));
    m_insertPairing.prepare(
        QStringLiteral("Insert into UserPower(Userid,ClientNumber,PowerFlag) values(?,?,?)"));
}

bool TerminalUserMerge::exec(QSqlQuery& query, QString* error) {
    return query.exec() || Fail(query, error);
}

std::optional<bool> TerminalUserMerge::exists(QSqlQuery& count, QString* error) {
    if (!exec(count, error))
        return std::nullopt;
    if (!count.next()) {
        Fail(count, error);
        return std::nullopt;
    }
    const bool found = count.value(0).toInt() > 0;
    // A statement left open would keep SQLite from committing.
    count.finish();
    return found;
}

TerminalUserMerge::~TerminalUserMerge() = default;

bool TerminalUserMerge::run(const QString& statement, QString* error) {
    QSqlQuery query(m_db);
    return query.exec(statement) || Fail(query, error);
}

TerminalUserMerge::Outcome TerminalUserMerge::merge(const MemUser& user, QString* error) {
    // The batch begins with its first person, and m_batchAge starts with it, so the batch's age
    // counts from that person on.
    if (!m_batch) {
        auto batch = std::make_unique<app::DatabaseTransaction>(m_db);
        if (!batch->active()) {
            if (error)
                *error = m_db.lastError().text();
            return Outcome::Unusable;
        }
        m_batch = std::move(batch);
        m_batchAge.start();
    }
    if (!run(kBeginPerson, error))
        return Outcome::Unusable;
    // The person's number is Ucode written in decimal, e.g. Ucode 42 is stored as "42".
    const QString userid = QString::number(user.Ucode);
    if (!storeRows(user, userid, error)) {
        // PostgreSQL refuses every statement after a failed one until the savepoint is undone.
        QString ignored;
        // After rolling back to the savepoint it still exists, so it is released as well. Errors
        // from these two steps go to `ignored`, so *error keeps the refusal from storeRows.
        if (!run(kUndoPerson, &ignored) || !run(kEndPerson, &ignored))
            return Outcome::Unusable;
        return Outcome::Refused;
    }
    if (!run(kEndPerson, error))
        return Outcome::Unusable;
    // Only stored persons are listed, so commit() and rollback() report just those.
    m_batchPersons << userid;
    return Outcome::Stored;
}

bool TerminalUserMerge::storeRows(const MemUser& user, const QString& userid, QString* error) {
    m_findPerson.addBindValue(userid);
    const auto known = exists(m_findPerson, error);
    if (!known)
        return false;
    if (*known) {
        // The name and everything the terminal does not keep stay as the database has them;
        // so does the card when the terminal holds none.
        QSqlQuery& update = user.UCardNo.isEmpty() ? m_updatePersonKeepCard : m_updatePerson;
        // Bound in placeholder order: Pwd, Groupid, MgFlag (from UAuth), UserFlag (from Uattmode);
        // the card and the number follow.
        for (const QVariant& value : {QVariant(user.Upwd), QVariant(user.Ugroup),
                                      QVariant(user.UAuth), QVariant(user.Uattmode)})
            update.addBindValue(value);
        if (!user.UCardNo.isEmpty())
            update.addBindValue(user.UCardNo);
        update.addBindValue(userid);
        if (!exec(update, error))
            return false;
    } else {
        // Placeholder order: Userid, Name, Cardnum, Pwd, Groupid, MgFlag, UserFlag.
        for (const QVariant& value :
             {QVariant(userid), QVariant(user.Uname), QVariant(user.UCardNo), QVariant(user.Upwd),
              QVariant(user.Ugroup), QVariant(user.UAuth), QVariant(user.Uattmode)})
            m_insertPerson.addBindValue(value);
        if (!exec(m_insertPerson, error))
            return false;
    }

    m_findPairing.addBindValue(userid);
    m_findPairing.addBindValue(m_clientNumber);
    const auto paired = exists(m_findPairing, error);
    if (!paired)
        return false;
    // The update and the insert take the same three values, but in a different order, hence the
    // two branches below.
    QSqlQuery& pairing = *paired ? m_updatePairing : m_insertPairing;
    if (*paired) {
        pairing.addBindValue(user.UAuth);
        pairing.addBindValue(userid);
        pairing.addBindValue(m_clientNumber);
    } else {
        pairing.addBindValue(userid);
        pairing.addBindValue(m_clientNumber);
        pairing.addBindValue(user.UAuth);
    }
    return exec(pairing, error);
}

bool TerminalUserMerge::batchDue() const {
    // Due once the batch holds 500 persons or has been open for 1000 ms, whichever comes first.
    return m_batch && (m_batchPersons.size() >= kMaxPersonsPerBatch ||
                       m_batchAge.elapsed() >= kPersonBatchWindow.count());
}

std::optional<std::chrono::milliseconds> TerminalUserMerge::timeUntilDue() const {
    if (!m_batch)
        return std::nullopt;
    // Clamped at zero: with 300 ms elapsed this gives 700 ms, and with 1200 ms elapsed it gives 0.
    return std::max(std::chrono::milliseconds(0),
                    kPersonBatchWindow - std::chrono::milliseconds(m_batchAge.elapsed()));
}

QStringList TerminalUserMerge::commit(QString* error) {
    if (!m_batch)
        return {};
    QStringList lost;
    // On a failed commit every person of the batch is reported; the transaction and the list are
    // cleared in either case, so the next merge opens a new batch.
    if (!m_batch->commit()) {
        if (error)
            *error = m_db.lastError().text();
        lost = m_batchPersons;
    }
    m_batch.reset();
    m_batchPersons.clear();
    return lost;
}

QStringList TerminalUserMerge::rollback() {
    m_batch.reset();
    // Hands back the list and leaves it empty, ready for the next batch.
    return std::exchange(m_batchPersons, {});
}

} // namespace tavrel::personnel
