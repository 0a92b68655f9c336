#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringEncoder>

namespace tavrel::records {

// A text file of CR LF terminated lines in one code page, written through a buffer and put in
// place of any earlier file only by commit().
class EncodedLineFile {
public:
    explicit EncodedLineFile(const QByteArray& encoding);

    bool open(const QString& fileName);
    bool writeLine(const QString& line);
    bool commit();

    QString errorString() const { return m_error; }
    bool replacedCharacters() const { return m_encoder.hasError(); }

private:
    bool flushBuffer();

    QByteArray m_encoding;
    QStringEncoder m_encoder;
    QSaveFile m_file;
    QByteArray m_buffer;
    QString m_error;
};

} // namespace tavrel::records
