#pragma once

#include "UserRecord.h"
#include "app/DatabaseConnection.h"
#include "app/DatabaseTransaction.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tavrel::personnel {

// The rows of `Userinfo` and `UserPower` that the user transfers read and write. Every
// function reports a database failure rather than raising it: the loops name the person and
// go on, and the program stays usable.

// The persons paired with the terminal (`V_UserClient`), ordered by `Userid`; nothing when
// the query fails (the reason in *error). A group or verify mode the database holds as
// nothing, or as a number that is no byte, goes as 0.
std::optional<std::vector<PersonToSend>>
ReadPairedPersons(const app::DatabaseConnection& db, const QString& clientNumber, QString* error);

// The persons of `Userinfo` with these numbers, in the order given; numbers without a row
// are left out.
std::optional<std::vector<PersonToSend>> ReadPersons(const app::DatabaseConnection& db,
                                                     const QStringList& userids, QString* error);

// Whether `UserPower` pairs the person with the terminal; nothing when the query fails.
std::optional<bool> IsPaired(const app::DatabaseConnection& db, const QString& userid,
                             const QString& clientNumber, QString* error);

// Removes the person's pairing with the terminal; false with the reason when refused.
bool RemovePairing(const app::DatabaseConnection& db, const QString& userid,
                   const QString& clientNumber, QString* error);

// How many persons a backup stores in one transaction at most, and how long that
// transaction may stay open: one commit per batch instead of one per person, while other
// writers (the window, the health rows) wait no longer than this for the database.
inline constexpr int kMaxPersonsPerBatch = 500;
inline constexpr std::chrono::milliseconds kPersonBatchWindow{1000};

// Stores the users a backup reads from one terminal, in batches: the persons merged since the
// last commit() share one transaction, each in a savepoint of its own, so that a person the
// database refuses leaves the others of the batch as they are. A person gets the `Userinfo`
// row (a new person gets name, card, password, group, authority and verify mode; a known one
// keeps name and every other column, and keeps the card when the terminal has none) and the
// pairing with the terminal, whose `PowerFlag` is the authority: either both rows are stored
// or neither. Nothing of a batch is stored until commit(); destroying the merge rolls back
// what was not committed.
class TerminalUserMerge {
public:
    TerminalUserMerge(const app::DatabaseConnection& db, QString clientNumber);
    ~TerminalUserMerge();
    TerminalUserMerge(const TerminalUserMerge&) = delete;
    TerminalUserMerge& operator=(const TerminalUserMerge&) = delete;

    enum class Outcome {
        Stored,   // in the open batch, stored with it by commit()
        Refused,  // this person's rows were refused; they are as before
        Unusable, // no transaction or savepoint can be begun: nothing more can be stored
    };
    // The database's words in *error unless Stored.
    Outcome merge(const MemUser& user, QString* error);

    // Whether the open batch is full or has been open long enough to be committed.
    bool batchDue() const;
    // How long until the open batch is due by its age; nothing while no batch is open.
    std::optional<std::chrono::milliseconds> timeUntilDue() const;
    // Commits the open batch. On failure nothing of it is stored: the numbers of its
    // persons are returned, with the database's words in *error.
    QStringList commit(QString* error);
    // Stores nothing of the open batch; the numbers of its persons are returned.
    QStringList rollback();

private:
    bool exec(QSqlQuery& query, QString* error);
    // Runs a "Select count(*)" and tells whether it counted any row; nothing on failure.
    std::optional<bool> exists(QSqlQuery& count, QString* error);
    // The person's two rows, inside the person's savepoint.
    bool storeRows(const MemUser& user, const QString& userid, QString* error);
    bool run(const QString& statement, QString* error);

    QSqlDatabase m_db;
    QString m_clientNumber;
    QSqlQuery m_findPerson;
    QSqlQuery m_updatePerson;
    QSqlQuery m_updatePersonKeepCard;
    QSqlQuery m_insertPerson;
    QSqlQuery m_findPairing;
    QSqlQuery m_updatePairing;
    QSqlQuery m_insertPairing;
    std::unique_ptr<app::DatabaseTransaction> m_batch;
    QElapsedTimer m_batchAge;
    QStringList m_batchPersons; // merged into the open batch, in order
};

} // namespace tavrel::personnel
