#pragma once

#include "PersonOrder.h"
#include "PersonSearch.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace tavrel::personnel {

// Rows of a list of persons as they are shown: the persons without their photos and the
// terminals each is paired with.
struct PersonRows {
    bool ok = false;      // false: the database failed, or the rows were not read
    bool skipped = false; // not read: asked for long before the rows asked for since
    QString error;        // what it said, when it said anything
    QStringList userids;  // of the rows asked for, in order
    // In the order of `userids`; a person removed since is there with the number alone.
    std::vector<Person> persons;
    std::map<QString, QStringList> terminals;
};

// What a list asked for found: every personnel number in order, and the first rows in full.
struct PersonListing {
    QStringList userids;
    PersonRows first;
};

// Reads lists of persons on a thread of its own over a connection of its own, so that the
// window goes on while tens of thousands of persons are ordered and read. Every request is
// answered on the thread that made it, by the signal of its kind with the request's ticket.
// A list asked for while an older one waits makes the older one answer empty and unread.
class PersonReader : public QObject {
    Q_OBJECT
public:
    // How long closing waits for a read under way.
    static constexpr int kStopWaitMs = 30000;
    // Requests for rows that wait at most, besides the one being read.
    static constexpr int kReadsKept = 4;

    PersonReader(QString connectionString, QString programFolder, QObject* parent = nullptr);
    ~PersonReader() override;

    // The numbers of the persons that meet the query in this order, with the first
    // `firstRows` of them in full. Requests for rows still waiting are dropped unanswered.
    void list(int ticket, const PersonQuery& query, const PersonOrder& order, int firstRows);
    // The persons of these numbers in full. The newest request is read first; the oldest
    // beyond kReadsKept still waiting are answered skipped.
    void read(int ticket, const QStringList& userids);
    // Lets go of a list of numbers on the reader's thread: freeing tens of thousands of strings
    // would hold up the window for a frame.
    void release(QStringList userids);

signals:
    void listed(int ticket, const tavrel::personnel::PersonListing& listing);
    void rowsRead(int ticket, const tavrel::personnel::PersonRows& rows);

private:
    class Worker;
    QThread* m_thread;
    Worker* m_worker;
    struct Shared {
        std::atomic<int> lastList{0};
        std::atomic<bool> closed{false};               // no answer is handed over any more
        std::mutex mutex;                              // over `reads`
        std::deque<std::pair<int, QStringList>> reads; // waiting, oldest first
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace tavrel::personnel
