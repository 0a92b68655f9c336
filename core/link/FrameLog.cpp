#include "FrameLog.h"

#include "LinkLogging.h"

#include <QDir>
#include <QFile>

namespace tavrel::link {
namespace {

QString hexWithLeadingSpaces(QByteArrayView frame) {
    QString text;
    text.reserve(frame.size() * 3 + 10);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char c : frame) {
        const auto b = static_cast<unsigned char>(c);
        text.append(u' ');
        text.append(QLatin1Char(kDigits[b >> 4]));
        text.append(QLatin1Char(kDigits[b & 0x0F]));
    }
    return text;
}

} // namespace

QString RequestLogLine(QTime time, QByteArrayView frame) {
    return time.toString(QStringLiteral("HH:mm:ss")) + u' ' + hexWithLeadingSpaces(frame) +
           QStringLiteral("\r\n");
}

QString ReplyLogLine(QByteArrayView frame) {
    return hexWithLeadingSpaces(frame) + QStringLiteral("\r\n");
}

QString LogFileName(QDate date) {
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

FrameLog::FrameLog(QString logFolder) : m_folder(std::move(logFolder)) {}

bool FrameLog::WriteLog(const QString& text) {
    QFile file(QDir(m_folder).filePath(LogFileName(QDate::currentDate())));
    const QByteArray bytes = text.toLatin1();
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Append) &&
                         file.write(bytes) == bytes.size() && file.flush();
    if (!written && !m_failureReported.exchange(true))
        qCWarning(lcLink) << "frame log not written:" << file.fileName() << file.errorString();
    if (written)
        m_failureReported = false;
    return written;
}

void FrameLog::logRequest(QByteArrayView frame) {
    WriteLog(RequestLogLine(QTime::currentTime(), frame));
}

void FrameLog::logReply(QByteArrayView frame) {
    WriteLog(ReplyLogLine(frame));
}

} // namespace tavrel::link
