/*
 * Gathers lines as UTF-16 text in a chunk, encodes the chunk into a byte buffer once it reaches
 * kChunkCharacters, and writes the buffer to a QSaveFile once it reaches kWriteBufferBytes.
 * commit() encodes and writes what remains and only then puts the file in place. The line starts
 * that beginLine() records serve only to find, in a refused chunk, the first line and character
 * the code page lacks.
 */
#include "records/EncodedLineFile.h"

#include "records/ExportMessages.h"

namespace tavrel::records {

namespace {

// Lines are encoded once their text reaches this many characters, and the bytes go to the
// file once they reach this many bytes.
constexpr qsizetype kChunkCharacters = 32 * 1024;
constexpr qsizetype kWriteBufferBytes = 64 * 1024;
constexpr QStringView kLineEnd = u"\r\n";
const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// Any encoding other than UTF-8 with a mark goes through GBK.
const char* EncoderName(ExportEncoding encoding) {
    return encoding == ExportEncoding::Utf8WithBom ? "UTF-8" : "GBK";
}

bool Encodes(ExportEncoding encoding, QStringView text) {
    QStringEncoder encoder(EncoderName(encoding));
    const QByteArray encoded = encoder.encode(text);
    return !encoder.hasError();
}

// Most exports are digits, dates and Latin letters: text made of ASCII alone is the same
// bytes in both code pages, so it needs no converter at all.
bool AppendAscii(QByteArray& out, QStringView text) {
    // OR-ing every code unit sets a bit of 0x80 or above when any character is outside ASCII: 'A'
    // (0x41) with 'é' (0xE9) gives 0xE9, so the converter is used instead. Empty text appends
    // nothing and succeeds.
    char16_t all = 0;
    for (const QChar c : text)
        all |= c.unicode();
    if (all >= 0x80)
        return false;
    const qsizetype used = out.size();
    out.resize(used + text.size());
    char* bytes = out.data() + used;
    for (const QChar c : text)
        *bytes++ = char(c.unicode());
    return true;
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
    // The chunk's slack covers the line that carries it past the limit; the buffer's room covers a
    // buffer just short of the flush size plus one encoded chunk.
    m_chunk.reserve(kChunkCharacters + 1024);
    m_buffer.reserve(kWriteBufferBytes + 4 * kChunkCharacters);
    if (m_encoding == ExportEncoding::Utf8WithBom)
        m_buffer += kUtf8Mark;
    return true;
}

QString& EncodedLineFile::beginLine() {
    m_lineStarts.push_back(m_chunk.size());
    return m_chunk;
}

bool EncodedLineFile::endLine() {
    m_chunk += kLineEnd;
    return m_chunk.size() < kChunkCharacters || encodeChunk();
}

bool EncodedLineFile::writeLine(QStringView line) {
    beginLine() += line;
    return endLine();
}

bool EncodedLineFile::encodeChunk() {
    if (m_chunk.isEmpty())
        return true;
    if (!AppendAscii(m_buffer, m_chunk)) {
        const qsizetype used = m_buffer.size();
        // Sizes the buffer for the encoder's worst case, encodes after the bytes already held,
        // then trims to what was written.
        m_buffer.resize(used + m_encoder.requiredSpace(m_chunk.size()));
        char* end = m_encoder.appendToBuffer(m_buffer.data() + used, m_chunk);
        m_buffer.truncate(end - m_buffer.constData());
        if (m_encoder.hasError()) {
            // The chunk and its line starts are kept, since refuseChunk() searches them.
            refuseChunk();
            return false;
        }
    }
    // Emptied, not freed: the same memory takes the next chunk.
    m_chunk.resize(0);
    m_lineStarts.clear();
    return m_buffer.size() < kWriteBufferBytes || flushBuffer();
}

void EncodedLineFile::refuseChunk() {
    QStringView line = m_chunk;
    for (std::size_t i = 0; i < m_lineStarts.size(); ++i) {
        // Each line but the last ends where the next begins, less its CR LF; the last runs to the
        // chunk's end and so still carries its CR LF, chopped below.
        const qsizetype end =
            i + 1 < m_lineStarts.size() ? m_lineStarts[i + 1] - kLineEnd.size() : m_chunk.size();
        line = QStringView(m_chunk).mid(m_lineStarts[i], end - m_lineStarts[i]);
        if (!Encodes(m_encoding, line))
            break;
    }
    if (line.endsWith(kLineEnd))
        line.chop(kLineEnd.size());
    QStringView character = line;
    for (qsizetype i = 0; i < line.size(); i += character.size()) {
        // A surrogate pair is tested as one character, since half of it never encodes.
        const qsizetype length = line[i].isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        character = line.mid(i, length);
        if (!Encodes(m_encoding, character))
            break;
    }
    m_error = UnwritableCharacterMessage(line.toString(), character.toString(), m_encoding);
}

bool EncodedLineFile::flushBuffer() {
    if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size()) {
        m_error = m_file.errorString();
        return false;
    }
    // Emptied without freeing, as with the chunk.
    m_buffer.resize(0);
    return true;
}

bool EncodedLineFile::commit() {
    if (!encodeChunk() || !flushBuffer())
        return false;
    if (!m_file.commit()) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

} // namespace tavrel::records
