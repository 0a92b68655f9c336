/*
 * Builds the rows of the message list and checks personnel numbers against the Userinfo table.
 * MessageRows prepares one query, joining Userinfo with Dept, and reuses it for every message.
 * LookUp binds each number, reads the name from column 1 and the department name from column 3,
 * and resets the query for the next message.
 */
#include "MessageRows.h"

#include <QSqlQuery>

namespace tavrel::settings {
namespace {

struct Person {
    QString name;
    QString department;
};

// Gives an empty Person when the query fails, finds no row, or finds a second row, so a duplicated
// Userid shows neither name nor department.
Person LookUp(QSqlQuery& query, std::uint64_t person) {
    query.bindValue(QStringLiteral(":Userid"), QString::number(person));
    if (!query.exec() || !query.next())
        return {};
    const Person found{query.value(1).toString(), query.value(3).toString()};
    const bool single = !query.next();
    // Releases the result set before the caller binds and runs the same prepared query for the
    // next message.
    query.finish();
    return single ? found : Person{};
}

} // namespace

std::vector<MessageRow> MessageRows(const app::DatabaseConnection& db,
                                    const std::vector<MessageSlot>& messages) {
    QSqlQuery query(db.database());
    // A failed prepare does not abort the list: every row is still built, just with empty name and
    // department.
    const bool prepared = query.prepare(QStringLiteral(
        "SELECT Userinfo.Userid, Userinfo.Name, Userinfo.Deptid, Dept.DeptName FROM Userinfo "
        "Left JOIN Dept ON Userinfo.Deptid = Dept.Deptid where Userinfo.Userid=:Userid"));
    std::vector<MessageRow> rows;
    for (const MessageSlot& entry : messages) {
        const TerminalMessage& message = entry.header;
        // A personnel number of 0 is never looked up, so its row carries empty name and
        // department.
        const Person person =
            prepared && message.person != 0 ? LookUp(query, message.person) : Person{};
        rows.push_back({entry.slot, MessageKindText(message), message.person, person.name,
                        person.department, MessageDateText(message.start),
                        MessageDateText(message.end), message.text});
    }
    return rows;
}

// Unlike LookUp, any number of matching rows counts as known; a failed prepare or exec gives
// false.
bool MessagePersonKnown(const app::DatabaseConnection& db, std::uint64_t person) {
    QSqlQuery query(db.database());
    if (!query.prepare(QStringLiteral("Select Userid from Userinfo where Userid=:Userid")))
        return false;
    query.bindValue(QStringLiteral(":Userid"), QString::number(person));
    return query.exec() && query.next();
}

} // namespace tavrel::settings
