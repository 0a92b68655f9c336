/*
 * Writes the daily frame log. Each request or reply frame becomes a hex line, with the time in
 * front for requests, and is appended to the open file of the current day. Every public write
 * takes the mutex, builds its line in the reused buffer m_line and asks stamp for the day and
 * time. appendLine then switches files when the day changes, deleting daily files past the kept
 * span at that moment. A failed write closes the file, so the next line tries to open it again.
 */
#include "FrameLog.h"

#include "LinkLogging.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace tavrel::link {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kLineEnd[] = "\r\n";
constexpr qint64 kMsPerSecond = 1000;

// " XX" per byte, then CR LF, after what `line` holds already; written in place, since a
// busy link logs thousands of lines a second.
void appendHexLine(QByteArray& line, QByteArrayView frame) {
    const qsizetype start = line.size();
    // Three characters per byte plus CR LF: a 4-byte frame grows the line by 14.
    line.resize(start + frame.size() * 3 + 2);
    char* out = line.data() + start;
    for (const char c : frame) {
        // Unsigned, so the shift yields the high nibble: 0xA5 gives 'A' then '5'.
        const auto b = static_cast<unsigned char>(c);
        *out++ = ' ';
        *out++ = kHexDigits[b >> 4];
        *out++ = kHexDigits[b & 0x0F];
    }
    *out++ = kLineEnd[0];
    *out = kLineEnd[1];
}

// Expects 0 to 99, as hours, minutes and seconds are.
void appendTwoDigits(QByteArray& line, int value) {
    line.append(char('0' + value / 10));
    line.append(char('0' + value % 10));
}

QByteArray timeText(QTime time) {
    QByteArray text;
    appendTwoDigits(text, time.hour());
    text.append(':');
    appendTwoDigits(text, time.minute());
    text.append(':');
    appendTwoDigits(text, time.second());
    return text;
}

} // namespace

QString RequestLogLine(QTime time, QByteArrayView frame) {
    QByteArray line = timeText(time) + ' ';
    appendHexLine(line, frame);
    return QString::fromLatin1(line);
}

QString ReplyLogLine(QByteArrayView frame) {
    QByteArray line;
    appendHexLine(line, frame);
    return QString::fromLatin1(line);
}

QString LogFileName(QDate date) {
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

FrameLog::FrameLog(QString logFolder, Clock clock)
    : m_folder(std::move(logFolder)), m_clock(std::move(clock)) {}

const FrameLog::Stamp& FrameLog::stamp() {
    QDateTime now;
    // A test clock is asked every time, while the system clock is cached per second: 5001 ms and
    // 5999 ms both give second 5 and share the stamp made from 5000 ms.
    if (m_clock) {
        now = m_clock();
    } else {
        const qint64 second = QDateTime::currentMSecsSinceEpoch() / kMsPerSecond;
        if (second == m_stampSecond)
            return m_stamp;
        m_stampSecond = second;
        now = QDateTime::fromMSecsSinceEpoch(second * kMsPerSecond);
    }
    m_stamp = {now.date(), timeText(now.time())};
    return m_stamp;
}

bool FrameLog::WriteLog(const QString& text) {
    const QMutexLocker lock(&m_mutex);
    m_line = text.toLatin1();
    return appendLine(stamp().day);
}

void FrameLog::logRequest(QByteArrayView frame) {
    const QMutexLocker lock(&m_mutex);
    const Stamp& now = stamp();
    m_line.resize(0); // keeps the allocation
    m_line.append(now.time);
    m_line.append(' ');
    appendHexLine(m_line, frame);
    appendLine(now.day);
}

void FrameLog::logReply(QByteArrayView frame) {
    const QMutexLocker lock(&m_mutex);
    m_line.resize(0);
    appendHexLine(m_line, frame);
    appendLine(stamp().day);
}

void FrameLog::keepDays(int days) {
    const QMutexLocker lock(&m_mutex);
    m_keepDays = std::max(days, 0);
}

void FrameLog::deleteOldFiles(QDate today) const {
    if (m_keepDays <= 0)
        return;
    static const QRegularExpression dayFile(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})\\.txt$"));
    // Keeping 3 days with today the 10th makes oldestKept the 8th, so the files of the 8th, 9th
    // and 10th stay.
    const QDate oldestKept = today.addDays(1 - m_keepDays);
    QDir folder(m_folder);
    for (const QString& name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        const auto match = dayFile.match(name);
        // Names that fit the pattern but are no real date, like names that don't fit, give an
        // invalid date and are kept.
        const QDate day = match.hasMatch()
                              ? QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"))
                              : QDate();
        if (day.isValid() && day < oldestKept && !folder.remove(name))
            qCWarning(lcLink) << "old frame log not deleted:" << folder.filePath(name);
    }
}

bool FrameLog::appendLine(QDate day) {
    // m_fileDay starts null, so the first line of a run opens a file and prunes old ones; a file
    // closed after a failure is reopened without pruning again.
    if (day != m_fileDay || !m_file.isOpen()) {
        if (day != m_fileDay)
            deleteOldFiles(day);
        m_file.close();
        m_file.setFileName(QDir(m_folder).filePath(LogFileName(day)));
        m_fileDay = day;
        // Unbuffered: every line goes to the file as it is written, as if flushed.
        m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }
    const bool written = m_file.isOpen() && m_file.write(m_line) == m_line.size();
    if (written) {
        m_failureReported = false;
        return true;
    }
    // Only the first of a run of failures is reported; a successful write rearms the report.
    if (!m_failureReported) {
        m_failureReported = true;
        qCWarning(lcLink) << "frame log not written:" << m_file.fileName() << m_file.errorString();
    }
    // Opened again with the next line, in case the folder comes back.
    m_file.close();
    return false;
}

} // namespace tavrel::link
