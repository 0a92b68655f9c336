#pragma once

#include "app/DatabaseConnection.h"
#include "app/StatusTable.h"
#include "records/RecordStorage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>

namespace tavrel::monitoring {

// One row of the real-time grid: a record new to the database, with the person it belongs to
// (fields empty for a personnel number nobody has) and the terminal that held it.
struct MonitorRow {
    QString userid;     // `Ucode`
    QString name;       // `Uname`
    QString department; // `Udept`
    QString duty;       // `Uduty`
    QDateTime time;     // `Udate`
    int status = 0;     // after the terminal's `RecStatus` rule
    QString statusChar; // `UStatusChar`
    QString statusText; // `UStatusText`
    int terminalNo = 0; // `Sensorid`
    qint64 serialNo = 0;
    QString terminalName;
    int attFlag = 0;
    QString attFlagName; // empty for a verify mode without a name
    int workType = 0;
    QByteArray picture; // empty when the person has none
    qint64 logid = 0;   // `Logid` of the stored record

    // `Udate`: "yyyy-MM-dd HH:mm:ss".
    QString timeText() const;
};

// The three counters of the monitoring tab, as numbers.
struct MonitorCounts {
    int signIn = 0;  // status 0
    int signOut = 0; // status 1
    int other = 0;

    friend bool operator==(const MonitorCounts&, const MonitorCounts&) = default;
};

// Real-time monitoring as record storage sees it: attached to the storage while monitoring is
// on, it turns each newly stored record into a grid row, raises the counter of its status and
// hands the row on (to the grid and the notices, or to the CLI's output).
//
// Rows arrive on the thread that downloads; the counters may be read from any thread.
class MonitorSession : public records::RecordMonitor {
public:
    // `blockSizeAsked` below 5 is a poll small enough for notices. False when the row could
    // not be passed on (the output is gone): no later row is handed on, and the terminals are
    // told to forget nothing more of what their downloads brought.
    using RowSink = std::function<bool(const MonitorRow& row, int blockSizeAsked)>;

    // `database` is the connection the download stores with; persons are read through it.
    MonitorSession(const app::DatabaseConnection& database, RowSink sink);
    // The connection that replaced the one given, after the database was opened again.
    void setDatabase(const app::DatabaseConnection& database) { m_database = &database; }

    // `S_StartClick`: counters back to 0, the start time, the number of persons.
    void start(const QDateTime& now = QDateTime::currentDateTime());
    // `S_EndClick`.
    void end(const QDateTime& now = QDateTime::currentDateTime());
    bool on() const { return m_on.load(); }

    QDateTime startTime() const { return m_startTime; }
    QDateTime endTime() const { return m_endTime; } // invalid while monitoring
    int userCount() const { return m_userCount; }   // persons when monitoring started
    MonitorCounts counts() const;

    void recordStored(const records::StoredRecord& record, int blockSizeAsked) override;
    bool passingOn() const override { return m_passingOn.load(); }

    // Hands on every stored record whose `Logid` is larger than `logid`, oldest first, as
    // rows of monitoring (none counted), so that a reader that saw rows up to `logid` before
    // it stopped misses none. False when the records cannot be read or a row could not be
    // passed on. `statuses` gives the status numbers of the stored status characters.
    bool replayAfter(qint64 logid, const app::StatusTable& statuses);

private:
    MonitorRow rowOf(const records::StoredRecord& record) const;
    void readPerson(MonitorRow& row) const;
    void pass(const MonitorRow& row, int blockSizeAsked);

    const app::DatabaseConnection* m_database;
    RowSink m_sink;
    std::atomic<bool> m_passingOn{true};
    std::atomic<bool> m_on{false};
    QDateTime m_startTime;
    QDateTime m_endTime;
    int m_userCount = 0;
    std::atomic<int> m_signIn{0};
    std::atomic<int> m_signOut{0};
    std::atomic<int> m_other{0};
};

} // namespace tavrel::monitoring
