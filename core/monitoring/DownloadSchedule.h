#pragma once

#include "app/DatabaseConnection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

namespace tavrel::monitoring {

// The first row of `BasePara`: whether records are downloaded at fixed times, and the times.
struct ScheduleSetting {
    bool enabled = false; // `IsAutoDownRec`
    QString times;        // `DownRecTime`: "08:00;12:00;17:30"

    friend bool operator==(const ScheduleSetting&, const ScheduleSetting&) = default;
};

// Nothing when `BasePara` has no row or cannot be read.
std::optional<ScheduleSetting> ReadScheduleSetting(const app::DatabaseConnection& database);

// The 5-character pieces of `DownRecTime`, in list order; none unless it holds one to five
// times (5, 11, 17, 23 or 29 characters). The pieces are not checked.
QStringList ScheduleTimes(const QString& downRecTime);

// `NextDownloadTime` at `now`: the first time of the list, in list order, later than `now`;
// the first time (tomorrow's) when none is; empty when nothing is scheduled, when the list
// cannot be read or when the walk meets a piece that is no time.
QString NextDownloadTime(const std::optional<ScheduleSetting>& setting, const QTime& now);

// The once-a-second timer of scheduled download, on a clock that tests replace.
//
// A time fires once, at the first tick from hh:mm:00 on and within that minute: a timer that
// ticks a little late or skips a second does not miss it, and the ticks after the firing do
// not fire it again. A minute without any tick (a suspended machine) misses the time; it
// waits for the same time the next day.
class DownloadSchedule {
public:
    using Clock = std::function<QDateTime()>;
    explicit DownloadSchedule(Clock clock = &QDateTime::currentDateTime);

    // `LoadDownloadSchedule`: `NextDownloadTime` from the setting, and the timer armed when
    // it holds a time.
    void load(const std::optional<ScheduleSetting>& setting);
    void load(const app::DatabaseConnection& database) { load(ReadScheduleSetting(database)); }

    QString nextDownloadTime() const { return m_next; }
    bool armed() const { return m_due.isValid(); } // `Timer3` enabled
    QDateTime due() const { return m_due; }        // the day and minute it fires next

    enum class Tick {
        Wait, // not yet
        Skip, // the time has come while another operation or monitoring runs ("Msg111")
        Run,  // download every terminal now
    };
    // `Timer3Timer`. `busy`: an operation or real-time monitoring is running. After Skip or
    // Run the timer is disarmed until the next load, which the caller makes once the run is
    // over, as the window reloads the schedule after every firing.
    Tick tick(bool busy);

private:
    // The first moment after `after` at which the clock shows `time`:00.
    static QDateTime nextOccurrence(const QTime& time, const QDateTime& after);

    Clock m_clock;
    QString m_next;
    QDateTime m_due;       // when `m_next` next begins; invalid while disarmed
    QDateTime m_lastFired; // never the same minute twice, even when the clock steps back
};

} // namespace tavrel::monitoring
