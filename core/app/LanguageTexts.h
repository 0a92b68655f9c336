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
// The lookup buffer of the original program held 512 characters with its terminator; language
// files are written against that limit.
inline constexpr qsizetype kMaxLanguageTextLength = 511;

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

    // Reads the whole file. A missing file is no error (defaults everywhere); a `PageCode`,
    // `FontSize` or `FontCharSet` that is not a usable number is, and then nothing of the file
    // is taken, so the caller keeps the language it had.
    static LanguageLoad load(const QString& languageFilePath);

    // `LangText`: the value of section/key, cut to 511 characters, each literal "\r\n" made a
    // line break; the default when the file, section or key is missing or the value is empty.
    QString text(const QString& section, const QString& key, const QString& defaultText) const;

    QString filePath() const { return filePath_; }
    int pageCode() const { return pageCode_; }
    QByteArray encoding() const { return encoding_; }
    const LanguageFont& font() const { return font_; }

    // Captions of every notice and every confirmation box.
    QString noticeCaption() const;
    QString confirmationCaption() const;

private:
    using Section = QHash<QString, QString>; // folded key -> finished text

    QString filePath_;
    int pageCode_ = 0;
    QByteArray encoding_;
    LanguageFont font_;
    QHash<QString, Section> sections_; // folded section name -> its keys
};

// A file value as the program shows it: cut to 511 characters and every literal "\r\n" turned
// into a line break. Breaks before the first text are dropped, as the original lookup did.
QString DecodeLanguageValue(const QString& rawValue);

} // namespace tavrel::app
