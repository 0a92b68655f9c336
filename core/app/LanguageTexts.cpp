/*
 * Builds an unchanging table of a language file's texts and font settings and answers lookups from
 * it. load first reads only PageCode through a Latin-1 view of the file and turns it into the
 * file's encoding. It then decodes every entry once, in that encoding, into per-section hashes
 * keyed by case-folded names. The font name, size and character set are then taken through text,
 * so they follow the same folding, first-occurrence and empty-value rules as any other text. Any
 * failed check returns no texts at all, so a half-read language never reaches the caller.
 */
#include "app/LanguageTexts.h"

#include "app/CodePages.h"
#include "app/IniFile.h"

#include <QFileInfo>
#include <QSet>
#include <optional>

namespace tavrel::app {

namespace {

const QString kOptionsSection = QStringLiteral("LanguageOptions");
const QString kPageCodeKey = QStringLiteral("PageCode");
const QString kFontNameKey = QStringLiteral("FontName");
const QString kFontSizeKey = QStringLiteral("FontSize");
const QString kFontCharSetKey = QStringLiteral("FontCharSet");
const QString kMessageSection = QStringLiteral("Message");
const QString kLiteralLineBreak = QStringLiteral("\\r\\n");

// Every byte is one character in Latin-1, so the ASCII key and digits of `PageCode` read the
// same whatever code page the rest of the file is in.
constexpr const char* kByteTransparentEncoding = "ISO-8859-1";
constexpr int kMaxCharSet = 255; // the font character set is one byte

// Case folding is applied both to the names stored by load and to the names looked up by text, and
// this is what makes lookups ignore case.
QString fold(const QString& name) {
    return name.toCaseFolded();
}

QString cutToLimit(const QString& value) {
    if (value.size() <= kMaxLanguageTextLength) {
        return value;
    }
    qsizetype length = kMaxLanguageTextLength;
    // Never leave half of a surrogate pair behind.
    if (value.at(length - 1).isHighSurrogate()) {
        --length;
    }
    return value.left(length);
}

std::optional<int> parseNumber(const QString& text) {
    bool ok = false;
    // Decimal only, with blanks allowed around it: " 12 " gives 12, while "0x0C" or "12pt" gives
    // no value, which load reports as an error.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString notANumber(const QString& path, const QString& key, const QString& value) {
    return QStringLiteral("%1: [%2] %3 = \"%4\" is not a valid number")
        .arg(path, kOptionsSection, key, value);
}

} // namespace

QString DecodeLanguageValue(const QString& rawValue) {
    // Cutting comes first, so the 511-character limit counts each literal "\r\n" as its four raw
    // characters.
    const QStringList parts = cutToLimit(rawValue).split(kLiteralLineBreak);
    qsizetype first = 0;
    // Leading empty parts are skipped, but never the last one: "\r\n\r\nHi" splits into "", "" and
    // "Hi" and gives "Hi", while a value of only "\r\n" splits into two empty parts and gives the
    // empty text.
    while (first < parts.size() - 1 && parts.at(first).isEmpty()) {
        ++first;
    }
    return parts.mid(first).join(QLatin1Char('\n'));
}

LanguageTexts::LanguageTexts()
    : m_encoding(kSystemPageEncoding), m_font{QString::fromUtf8(kDefaultFontName), kDefaultFontSize,
                                              kDefaultFontCharSet} {}

LanguageLoad LanguageTexts::load(const QString& languageFilePath) {
    auto language = std::make_shared<LanguageTexts>();
    language->m_filePath = languageFilePath;

    // A missing file reports size 0, so it passes this check and, with nothing to read, leaves
    // every text at its default.
    const qint64 fileSize = QFileInfo(languageFilePath).size();
    if (fileSize > kMaxLanguageFileBytes) {
        return {nullptr, QStringLiteral("%1: the file has %2 bytes, more than a language file "
                                        "may have (%3)")
                             .arg(languageFilePath)
                             .arg(fileSize)
                             .arg(kMaxLanguageFileBytes)};
    }

    const QString pageCodeText =
        DecodeLanguageValue(IniFile(languageFilePath, kByteTransparentEncoding)
                                .readString(kOptionsSection, kPageCodeKey));
    // Without a PageCode the file is read in the encoding set by the constructor, and pageCode
    // stays 0.
    if (!pageCodeText.isEmpty()) {
        const std::optional<int> pageCode = parseNumber(pageCodeText);
        if (!pageCode) {
            return {nullptr, notANumber(languageFilePath, kPageCodeKey, pageCodeText)};
        }
        // A number that the code-page table does not map to an encoding is refused rather than
        // guessed, since decoding in the wrong code page would garble every text.
        const std::optional<QByteArray> encoding = EncodingForPageCode(*pageCode);
        if (!encoding) {
            return {nullptr, QStringLiteral("%1: code page %2 is not supported")
                                 .arg(languageFilePath)
                                 .arg(*pageCode)};
        }
        language->m_pageCode = *pageCode;
        language->m_encoding = *encoding;
    }

    // One reading of the whole file: looking every key up on its own costs a scan of the file
    // per key, which a file of tens of thousands of keys cannot afford.
    QSet<QString> seen; // folded "section]key": the first occurrence of a name counts
    for (const IniFile::Entry& entry : IniFile(languageFilePath, language->m_encoding).entries()) {
        const QString section = fold(entry.section);
        const QString key = fold(entry.key);
        const QString name = section + u']' + key;
        // A folded name already seen is skipped even when its first value was empty, so a later
        // duplicate never fills it in. Empty texts are not stored, which makes text return the
        // caller's default.
        if (seen.contains(name)) {
            continue;
        }
        seen.insert(name);
        const QString text = DecodeLanguageValue(entry.value);
        if (!text.isEmpty()) {
            language->m_sections[section].insert(key, text);
        }
    }

    // Font values go through text, so a missing or empty FontSize falls back to the string form of
    // kDefaultFontSize and is parsed like any other. Only a present but unusable value fails the
    // load.
    language->m_font.name = language->text(kOptionsSection, kFontNameKey, language->m_font.name);
    const QString sizeText =
        language->text(kOptionsSection, kFontSizeKey, QString::number(kDefaultFontSize));
    const std::optional<int> size = parseNumber(sizeText);
    if (!size || *size <= 0) {
        return {nullptr, notANumber(languageFilePath, kFontSizeKey, sizeText)};
    }
    const QString charSetText =
        language->text(kOptionsSection, kFontCharSetKey, QString::number(kDefaultFontCharSet));
    const std::optional<int> charSet = parseNumber(charSetText);
    // FontCharSet must fit in one byte, 0 to 255; "256" or "-1" fails the whole load.
    if (!charSet || *charSet < 0 || *charSet > kMaxCharSet) {
        return {nullptr, notANumber(languageFilePath, kFontCharSetKey, charSetText)};
    }
    language->m_font.pointSize = *size;
    language->m_font.charSet = *charSet;
    return {std::move(language), {}};
}

QString LanguageTexts::text(const QString& section, const QString& key,
                            const QString& defaultText) const {
    const auto sectionIt = m_sections.constFind(fold(section));
    if (sectionIt == m_sections.constEnd()) {
        return defaultText;
    }
    const auto valueIt = sectionIt->constFind(fold(key));
    return valueIt == sectionIt->constEnd() ? defaultText : *valueIt;
}

QString LanguageTexts::noticeCaption() const {
    return text(kMessageSection, QStringLiteral("MsgCaption1"), QStringLiteral("系统提示"));
}

QString LanguageTexts::confirmationCaption() const {
    return text(kMessageSection, QStringLiteral("MsgCaption2"), QStringLiteral("请确认..."));
}

} // namespace tavrel::app
