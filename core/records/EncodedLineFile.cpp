#include "records/EncodedLineFile.h"

namespace tavrel::records {

namespace {

// Lines are gathered up to this size before they go to the file.
constexpr qsizetype kWriteBufferBytes = 64 * 1024;
const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

EncodedLineFile::EncodedLineFile(const QByteArray& encoding)
    : m_encoding(encoding), m_encoder(encoding.constData()) {}

bool EncodedLineFile::open(const QString& fileName) {
    if (!m_encoder.isValid()) {
        m_error = QStringLiteral("unknown code page %1").arg(QString::fromLatin1(m_encoding));
        return false;
    }
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error = m_file.errorString();
        return false;
    }
    m_buffer.reserve(kWriteBufferBytes + 1024);
    return true;
}

bool EncodedLineFile::writeLine(const QString& line) {
    m_buffer += m_encoder.encode(line);
    m_buffer += m_encoder.encode(kLineEnd);
    return m_buffer.size() < kWriteBufferBytes || flushBuffer();
}

bool EncodedLineFile::flushBuffer() {
    if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size()) {
        m_error = m_file.errorString();
        return false;
    }
    m_buffer.clear();
    return true;
}

bool EncodedLineFile::commit() {
    if (!flushBuffer())
        return false;
    if (!m_file.commit()) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

} // namespace tavrel::records
