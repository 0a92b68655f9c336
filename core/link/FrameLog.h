#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QTime>
#include <functional>

namespace tavrel::link {

// The daily frame log: Log/yyyy-mm-dd.txt in the program folder, one line per request sent
// ("HH:mm:ss" then " XX" per byte) and one per reply accepted (" XX" per byte), CR LF ended.
QString RequestLogLine(QTime time, QByteArrayView frame);
QString ReplyLogLine(QByteArrayView frame);
QString LogFileName(QDate date);

class FrameLog {
public:
    // Local date and time now; a test may pass its own clock to cross midnight.
    using Clock = std::function<QDateTime()>;

    explicit FrameLog(QString logFolder, Clock clock = {});

    const QString& folder() const { return m_folder; }

    // Keeps the daily files of the last `days` days, today's among them: when a day's file is
    // opened (the first line of a run, the first after midnight), older daily files of the
    // folder are deleted. 0 keeps every file. Files not named as a day's log stay.
    void keepDays(int days);

    // Appends the text unchanged to today's file. A log that cannot be written never stops
    // the exchange it records: the failure is reported once in the program's own log and
    // false is returned.
    bool WriteLog(const QString& text);

    void logRequest(QByteArrayView frame);
    void logReply(QByteArrayView frame);

private:
    // The day and the "HH:mm:ss" of now. The local time is worked out once per second, not
    // per line: at thousands of lines a second that conversion would cost more than the
    // writing.
    struct Stamp {
        QDate day;
        QByteArray time;
    };
    const Stamp& stamp();
    bool appendLine(QDate day);
    void deleteOldFiles(QDate today) const;

    const QString m_folder;
    const Clock m_clock;
    // Today's file stays open from line to line, each line flushed as it is written, and is
    // swapped for the next day's with the first line after midnight. Links of several
    // threads may share the log.
    QMutex m_mutex;
    QFile m_file;
    QDate m_fileDay;
    bool m_failureReported = false;
    int m_keepDays = 0;
    Stamp m_stamp;
    qint64 m_stampSecond = -1;
    QByteArray m_line; // the line being written, kept to spare an allocation per line
};

} // namespace tavrel::link
