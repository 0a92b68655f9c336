#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace tavrel::app {

class IniDocument;

// An INI file with the rules of the Windows private-profile functions, so that files written
// by earlier installations read the same here: sections and keys match without regard
// to case, blanks around keys and values do not count, a quoted value loses its quotes, and
// anything missing gives the caller's default. Every call sees the file as it is on disk now;
// a write changes one line and keeps all the others byte for byte. Lines that cannot be read
// (junk, NUL bytes, no "=", an unterminated "[") are skipped, never fatal.
class IniFile {
public:
    // encoding: the file's code page as a Qt/ICU name ("GBK", "UTF-8", "windows-1252" ...).
    explicit IniFile(QString path, QByteArray encoding = "GBK");
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    QString path() const;
    QByteArray encoding() const;

    // The whole value: callers that show texts in fixed-size fields cut them themselves.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // Optional blanks and sign, then decimal digits or "0x" and hex digits, then optional
    // blanks; wraps modulo 2^32 as 32-bit readers of these files do, so "-1" and "4294967295"
    // are the same number. Missing or empty values and anything else ("12abc", "1.5") give
    // the default.
    int readInt(const QString& section, const QString& key, int defaultValue) const;

    // False, leaving the file as it was, when the file cannot be written, the text cannot be
    // expressed in the file's code page, or a name or value would break the line structure.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, int value);

    // In file order; a name that occurs twice is listed once (the first one is the one read).
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    // Every entry that readString can return, from one reading of the file, in file order:
    // entries of a repeated section are left out, as readString never reaches them, and a key
    // that occurs twice in a section comes twice (the first one is the one read).
    std::vector<Entry> entries() const;

private:
    std::shared_ptr<const IniDocument> load() const;

    QString m_path;
    QByteArray m_encoding;
    mutable QMutex m_cacheMutex;
    mutable std::shared_ptr<const IniDocument> m_cache;
    // The bytes the cached document was parsed from: reading the file is cheap, decoding it
    // for every lookup is not, and a change by another program is always seen.
    mutable std::optional<QByteArray> m_cacheContent;
};

// The integer rule of these files on its own, for texts that come from elsewhere.
std::optional<int> ParseProfileInt(const QString& text);

} // namespace tavrel::app
