/*
 * Works out when the scheduled record download fires. ReadScheduleSetting reads the BasePara row,
 * ScheduleTimes cuts DownRecTime into fixed 5-character pieces, and NextDownloadTime picks the
 * next one after now. DownloadSchedule::load turns that piece into a date and minute, and tick,
 * called about once a second, fires it at most once within that minute, then stays disarmed until
 * load runs again.
 */
#include "DownloadSchedule.h"

#include <QSqlQuery>

namespace tavrel::monitoring {
namespace {

const QString kTimeFormat = QStringLiteral("hh:mm");
constexpr int kPieceLength = 5;
constexpr int kPieceStep = 6; // a time and its ";"
constexpr int kMaxTimes = 5;
constexpr qint64 kSecondsPerMinute = 60;

QTime pieceTime(const QString& piece) {
    return QTime::fromString(piece, kTimeFormat);
}

} // namespace

std::optional<ScheduleSetting> ReadScheduleSetting(const app::DatabaseConnection& database) {
    QSqlQuery query(database.database());
    if (!query.exec(QStringLiteral("Select IsAutoDownRec, DownRecTime from BasePara")) ||
        !query.next())
        return std::nullopt;
    return ScheduleSetting{query.value(0).toBool(), query.value(1).toString()};
}

QStringList ScheduleTimes(const QString& downRecTime) {
    const qsizetype length = downRecTime.size();
    // Lengths 5 + 6k with k below five pass: "08:00;12:00;17:30" is 17 characters and gives pieces
    // at 0, 6 and 12; 35 characters, six times, gives none.
    if (length < kPieceLength || (length - kPieceLength) % kPieceStep != 0 ||
        (length - kPieceLength) / kPieceStep >= kMaxTimes)
        return {};
    QStringList times;
    for (qsizetype at = 0; at < length; at += kPieceStep)
        times << downRecTime.mid(at, kPieceLength);
    return times;
}

QString NextDownloadTime(const std::optional<ScheduleSetting>& setting, const QTime& now) {
    if (!setting || !setting->enabled)
        return {};
    const QStringList times = ScheduleTimes(setting->times);
    if (times.isEmpty())
        return {};
    for (const QString& piece : times) {
        const QTime time = pieceTime(piece);
        if (!time.isValid())
            return {};
        // Seconds count and milliseconds are dropped: at 07:59:59.500 "08:00" is still ahead, at
        // 08:00:00 it has passed.
        if (QTime(now.hour(), now.minute(), now.second()) < time)
            return piece;
    }
    // Every time has passed today: the first one, tomorrow.
    return times.first();
}

DownloadSchedule::DownloadSchedule(Clock clock) : m_clock(std::move(clock)) {}

QDateTime DownloadSchedule::nextOccurrence(const QTime& time, const QDateTime& after) {
    QDateTime due(after.date(), time);
    while (due <= after)
        due = QDateTime(due.date().addDays(1), time);
    return due;
}

void DownloadSchedule::load(const std::optional<ScheduleSetting>& setting) {
    m_due = {};
    const QDateTime now = m_clock();
    m_next = NextDownloadTime(setting, now.time());
    if (m_next.isEmpty())
        return;
    // A clock set back after a firing must not bring the same run again.
    const QDateTime after = m_lastFired.isValid() && m_lastFired > now ? m_lastFired : now;
    m_due = nextOccurrence(pieceTime(m_next), after);
}

DownloadSchedule::Tick DownloadSchedule::tick(bool busy) {
    if (!m_due.isValid())
        return Tick::Wait;
    const QDateTime now = m_clock();
    if (now < m_due)
        return Tick::Wait;
    // Due 08:00:00: a tick at 08:00:59 still fires, one at 08:01:00 moves the time to tomorrow.
    if (now >= m_due.addSecs(kSecondsPerMinute)) {
        // The whole minute passed without a tick: the same time tomorrow.
        m_due = nextOccurrence(m_due.time(), now);
        return Tick::Wait;
    }
    m_lastFired = m_due;
    m_due = {};
    return busy ? Tick::Skip : Tick::Run;
}

} // namespace tavrel::monitoring
