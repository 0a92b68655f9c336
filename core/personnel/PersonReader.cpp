#include "PersonReader.h"

#include "app/AppLogging.h"
#include "app/DatabaseConnection.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QSqlError>
#include <QThread>
#include <optional>

namespace tavrel::personnel {
namespace {

Q_LOGGING_CATEGORY(lcPersonReader, "tavrel.personnel.reader")

} // namespace

// Lives on the reader's thread; the connection is opened there at the first request and
// closed there when the thread ends.
class PersonReader::Worker : public QObject {
public:
    Worker(QString connectionString, QString folder)
        : m_connectionString(std::move(connectionString)), m_folder(std::move(folder)) {}

    // The connection, opened if need be; null with `error` set when it does not open.
    app::DatabaseConnection* database(QString& error) {
        if (!m_db) {
            auto opened = app::OpenDatabase(m_connectionString, m_folder);
            if (!opened.ok()) {
                qCWarning(lcPersonReader) << "the connection did not open:" << opened.error;
                error = opened.error;
                return nullptr;
            }
            m_db = std::move(opened.connection);
        }
        return m_db.get();
    }

    PersonRows rows(const QStringList& userids) {
        PersonRows rows;
        rows.userids = userids;
        app::DatabaseConnection* db = database(rows.error);
        if (!db)
            return rows;
        auto persons = ReadPersons(*db, userids);
        auto terminals = persons ? PairedTerminals(*db, userids) : std::nullopt;
        if (!persons || !terminals) {
            rows.error = db->database().lastError().text();
            return rows;
        }
        rows.ok = true;
        rows.terminals = std::move(*terminals);
        rows.persons.reserve(std::size_t(userids.size()));
        auto stored = persons->begin();
        for (const QString& userid : userids) {
            if (stored != persons->end() && stored->userid == userid) {
                rows.persons.push_back(std::move(*stored++));
            } else {
                Person gone;
                gone.userid = userid;
                rows.persons.push_back(std::move(gone));
            }
        }
        return rows;
    }

    PersonListing listing(const PersonQuery& query, const PersonOrder& order, int firstRows) {
        PersonListing listing;
        app::DatabaseConnection* db = database(listing.first.error);
        if (!db)
            return listing;
        auto userids = ListUserids(*db, query, order, listing.first.error);
        if (!userids)
            return listing;
        listing.first = rows(userids->mid(0, firstRows));
        listing.userids = std::move(*userids);
        return listing;
    }

    void close() { m_db.reset(); }

private:
    QString m_connectionString;
    QString m_folder;
    std::unique_ptr<app::DatabaseConnection> m_db;
};

PersonReader::PersonReader(QString connectionString, QString programFolder, QObject* parent)
    : QObject(parent), m_thread(new QThread),
      m_worker(new Worker(std::move(connectionString), std::move(programFolder))),
      m_shared(std::make_shared<Shared>()) {
    m_thread->setObjectName(QStringLiteral("person reader"));
    m_worker->moveToThread(m_thread);
    // Run on the reader's thread as it ends, where the connection was opened.
    connect(
        m_thread, &QThread::finished, m_worker, [worker = m_worker] { worker->close(); },
        Qt::DirectConnection);
    m_thread->start();
}

PersonReader::~PersonReader() {
    m_shared->closed = true;
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(kStopWaitMs))) {
        delete m_worker;
        delete m_thread;
        return;
    }
    // Stuck in the database: the thread and what it uses are left to end on their own.
    qCWarning(lcPersonReader) << "a read did not end in" << kStopWaitMs << "ms";
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
}

void PersonReader::list(int ticket, const PersonQuery& query, const PersonOrder& order,
                        int firstRows) {
    m_shared->lastList = ticket;
    {
        // Rows of the list being replaced are of no use any more.
        const std::lock_guard lock(m_shared->mutex);
        m_shared->reads.clear();
    }
    QMetaObject::invokeMethod(
        m_worker, [this, worker = m_worker, shared = m_shared, ticket, query, order, firstRows] {
            // A newer list is asked for already: this one would only be thrown away.
            PersonListing listing;
            if (shared->lastList == ticket)
                listing = worker->listing(query, order, firstRows);
            if (!shared->closed)
                QMetaObject::invokeMethod(this, [this, ticket, listing = std::move(listing)] {
                    emit listed(ticket, listing);
                });
        });
}

void PersonReader::read(int ticket, const QStringList& userids) {
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->reads.push_back({ticket, userids});
    }
    QMetaObject::invokeMethod(m_worker, [this, worker = m_worker, shared = m_shared] {
        // The newest request first: it is for the rows shown now. The oldest beyond a few are
        // for rows scrolled past and are answered unread.
        std::vector<std::pair<int, QStringList>> dropped;
        std::optional<std::pair<int, QStringList>> next;
        {
            const std::lock_guard lock(shared->mutex);
            if (shared->reads.empty())
                return;
            next = std::move(shared->reads.back());
            shared->reads.pop_back();
            while (shared->reads.size() > std::size_t(kReadsKept)) {
                dropped.push_back(std::move(shared->reads.front()));
                shared->reads.pop_front();
            }
        }
        std::vector<std::pair<int, PersonRows>> answers;
        for (auto& [oldTicket, oldUserids] : dropped) {
            PersonRows unread;
            unread.skipped = true;
            unread.userids = std::move(oldUserids);
            answers.emplace_back(oldTicket, std::move(unread));
        }
        answers.emplace_back(next->first, worker->rows(next->second));
        if (!shared->closed)
            QMetaObject::invokeMethod(this, [this, answers = std::move(answers)] {
                for (const auto& [answered, rows] : answers)
                    emit rowsRead(answered, rows);
            });
    });
}

void PersonReader::release(QStringList userids) {
    QMetaObject::invokeMethod(m_worker, [dropped = std::move(userids)] {});
}

} // namespace tavrel::personnel
