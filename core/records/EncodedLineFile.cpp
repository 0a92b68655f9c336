#include "records/EncodedLineFile.h"

#include "records/ExportMessages.h"

namespace tavrel::records {

namespace {

// Lines are gathered up to this size before they go to the file.
constexpr qsizetype kWriteBufferBytes = 64 * 1024;
const QString kLineEnd = QStringLiteral("\r\n");
const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

const char* EncoderName(ExportEncoding encoding) {
    return encoding == ExportEncoding::Utf8WithBom ? "UTF-8" : "GBK";
}

} // namespace

EncodedLineFile::EncodedLineFile(ExportEncoding encoding)
    : m_encoding(encoding), m_encoder(EncoderName(encoding)) {}

bool EncodedLineFile::open(const QString& fileName) {
    if (!m_encoder.isValid()) {
        m_error = QStringLiteral("unknown code page %1").arg(ExportEncodingName(m_encoding));
        return false;
    }
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error = m_file.errorString();
        return false;
    }
    m_buffer.reserve(kWriteBufferBytes + 1024);
    if (m_encoding == ExportEncoding::Utf8WithBom)
        m_buffer += kUtf8Mark;
    return true;
}

bool EncodedLineFile::writeLine(const QString& line) {
    m_buffer += m_encoder.encode(line);
    if (m_encoder.hasError()) {
        refuseLine(line);
        return false;
    }
    m_buffer += m_encoder.encode(kLineEnd);
    return m_buffer.size() < kWriteBufferBytes || flushBuffer();
}

void EncodedLineFile::refuseLine(const QString& line) {
    QString character;
    for (qsizetype i = 0; i < line.size(); i += character.size()) {
        const qsizetype length = line[i].isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        character = line.mid(i, length);
        QStringEncoder single(EncoderName(m_encoding));
        const QByteArray encoded = single.encode(character);
        if (single.hasError())
            break;
    }
    m_error = UnwritableCharacterMessage(line, character, m_encoding);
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
