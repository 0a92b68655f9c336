#pragma once

#include "records/ExportSettings.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringEncoder>

namespace tavrel::records {

// A text file of CR LF terminated lines in the export code page (UTF-8 files begin with a
// byte-order mark), written through a buffer and put in place of any earlier file only by
// commit(). A character the code page cannot hold is never replaced: the line is refused with
// a message that names it, and the file should then be dropped.
class EncodedLineFile {
public:
    explicit EncodedLineFile(ExportEncoding encoding);

    bool open(const QString& fileName);
    bool writeLine(const QString& line);
    bool commit();

    QString errorString() const { return m_error; }

private:
    bool flushBuffer();
    // Sets the message about the first character of the line the code page lacks.
    void refuseLine(const QString& line);

    ExportEncoding m_encoding;
    QStringEncoder m_encoder;
    QSaveFile m_file;
    QByteArray m_buffer;
    QString m_error;
};

} // namespace tavrel::records
