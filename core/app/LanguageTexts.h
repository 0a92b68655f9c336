#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

namespace tavrel::app {

struct LanguageFont {
    QString name;
    int pointSize = 0;
    int charSet = 0;
};

inline constexpr const char* kDefaultFontName = "宋体";
inline constexpr int kDefaultFontSize = 9;
inline constexpr int kDefaultFontCharSet = 1;
// Language files are written for texts of at most 511 characters; longer values are cut there
// so that every language shows the same text in the same space.
inline constexpr qsizetype kMaxLanguageTextLength = 511;

// Every text of the program in a few languages fits in well under a megabyte; a file many
// times that size is no language file, and reading it would hold up the start.
inline constexpr qint64 kMaxLanguageFileBytes = 16 * 1024 * 1024;

class LanguageTexts;

struct LanguageLoad {
    std::shared_ptr<const LanguageTexts> texts; // null when error is set
    QString error;
};

// One language, read once and immutable afterwards, so the GUI thread and the engine thread
// may share an instance. Without a file (no language chosen, or the file missing) every text
// is the caller's built-in default.
class LanguageTexts {
public:
    LanguageTexts(); // no language: built-in texts, GBK, the default font

    // Reads the whole file. A missing file is no error (defaults everywhere); a file larger than
    // kMaxLanguageFileBytes, or a `PageCode`, `FontSize` or `FontCharSet` that is not a usable
    // number is, and then nothing of the file is taken, so the caller keeps the language it
    // had.
    static LanguageLoad load(const QString& languageFilePath);

    // `LangText`: the value of section/key, cut to 511 characters, each literal "\r\n" made a
    // line break; the default when the file, section or key is missing or the value is empty.
    QString text(const QString& section, const QString& key, const QString& defaultText) const;

    QString filePath() const { return m_filePath; }
    int pageCode() const { return m_pageCode; }
    QByteArray encoding() const { return m_encoding; }
    const LanguageFont& font() const { return m_font; }

    // Captions of every notice and every confirmation box.
    QString noticeCaption() const;
    QString confirmationCaption() const;

private:
    using Section = QHash<QString, QString>; // folded key -> finished text

    QString m_filePath;
    int m_pageCode = 0;
    QByteArray m_encoding;
    LanguageFont m_font;
    QHash<QString, Section> m_sections; // folded section name -> its keys
};

// A file value as the program shows it: cut to 511 characters and every literal "\r\n" turned
// into a line break. Breaks before the first text are dropped, as earlier versions did.
QString DecodeLanguageValue(const QString& rawValue);

} // namespace tavrel::app
