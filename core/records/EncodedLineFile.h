#pragma once

#include "records/ExportSettings.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringEncoder>
#include <vector>

namespace tavrel::records {

// A text file of CR LF terminated lines in the export code page (UTF-8 files begin with a
// byte-order mark), put in place of any earlier file only by commit(). Lines are gathered as
// text and encoded many at a time, so that the code page converter runs once per chunk, not
// once per line. A character the code page cannot hold is never replaced: the chunk that
// holds it is refused with a message naming the character and its line, and the file should
// then be dropped.
class EncodedLineFile {
public:
    explicit EncodedLineFile(ExportEncoding encoding);

    bool open(const QString& fileName);
    // A line is appended to the text beginLine() returns, then ended by endLine().
    QString& beginLine();
    bool endLine();
    bool writeLine(QStringView line);
    bool commit();

    QString errorString() const { return m_error; }

private:
    bool encodeChunk();
    bool flushBuffer();
    // Sets the message about the first character of the chunk the code page lacks.
    void refuseChunk();

    ExportEncoding m_encoding;
    QStringEncoder m_encoder;
    QSaveFile m_file;
    QString m_chunk;
    std::vector<qsizetype> m_lineStarts; // where each line of the chunk begins
    QByteArray m_buffer;
    QString m_error;
};

} // namespace tavrel::records
