#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QTime>
#include <atomic>

namespace tavrel::link {

// The daily frame log: Log/yyyy-mm-dd.txt in the program folder, one line per request sent
// ("HH:mm:ss" then " XX" per byte) and one per reply accepted (" XX" per byte), CR LF ended.
QString RequestLogLine(QTime time, QByteArrayView frame);
QString ReplyLogLine(QByteArrayView frame);
QString LogFileName(QDate date);

class FrameLog {
public:
    explicit FrameLog(QString logFolder);

    const QString& folder() const { return m_folder; }

    // Appends the text unchanged to today's file. A log that cannot be written never stops
    // the exchange it records: the failure is reported once in the program's own log and
    // false is returned.
    bool WriteLog(const QString& text);

    void logRequest(QByteArrayView frame);
    void logReply(QByteArrayView frame);

private:
    QString m_folder;
    std::atomic<bool> m_failureReported{false};
};

} // namespace tavrel::link
