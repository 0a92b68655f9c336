#include "IniFile.h"

#include "AppLogging.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <vector>

namespace tavrel::app {

namespace {

constexpr char kDefaultLineEnd[] = "\r\n"; // what settings files of earlier installations use

// Blanks as the private-profile functions see them; a full-width space is text.
bool IsProfileBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x1A);
}

QString TrimProfile(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsProfileBlank(text.at(begin)))
        ++begin;
    while (end > begin && IsProfileBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool IsQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

bool IsQuotedByPair(const QString& value) {
    return value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<quint32> DigitValue(QChar c, quint32 base) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return quint32(u - u'0');
    if (base == 16 && u >= u'a' && u <= u'f')
        return quint32(u - u'a' + 10);
    if (base == 16 && u >= u'A' && u <= u'F')
        return quint32(u - u'A' + 10);
    return std::nullopt;
}

bool BreaksLine(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

} // namespace

// One file as lines: the bytes of each line exactly as read, and what the reader made of it.
class IniDocument {
public:
    enum class Kind { Skipped, Section, Entry };
    struct Line {
        QByteArray bytes; // without the line end
        QByteArray end;   // "\r\n", "\n" or empty for a last line without one
        Kind kind = Kind::Skipped;
        QString name;  // section name or key
        QString value; // entries only: trimmed, quotes removed
    };

    static IniDocument parse(const QByteArray& content, QStringDecoder& decoder);

    // [first, last) of the lines of the first section of that name; nullopt when missing.
    std::optional<std::pair<qsizetype, qsizetype>> sectionRange(const QString& section) const;
    std::optional<qsizetype> findEntry(const QString& section, const QString& key) const;
    QByteArray serialize() const;
    QByteArray lineEnd() const;
    // Before a line is added after it: a last line gets a complete line end.
    static void completeEnd(Line& line, const QByteArray& end);

    std::vector<Line> lines;

private:
    static Line classify(QByteArray bytes, QByteArray end, QStringDecoder& decoder);
};

IniDocument IniDocument::parse(const QByteArray& content, QStringDecoder& decoder) {
    IniDocument document;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype newline = content.indexOf('\n', start);
        QByteArray end = "\n";
        if (newline < 0) {
            newline = content.size();
            end.clear();
        }
        qsizetype lineEnd = newline;
        // A carriage return before the newline, or as the file's last byte, ends the line and
        // is no part of its text: the text must read the same once a write completes the end.
        if (lineEnd > start && content.at(lineEnd - 1) == '\r') {
            --lineEnd;
            end.prepend('\r');
        }
        document.lines.push_back(
            classify(content.mid(start, lineEnd - start), std::move(end), decoder));
        start = newline + 1;
    }
    return document;
}

IniDocument::Line IniDocument::classify(QByteArray bytes, QByteArray end, QStringDecoder& decoder) {
    Line line{std::move(bytes), std::move(end), Kind::Skipped, {}, {}};
    if (line.bytes.contains('\0'))
        return line;
    decoder.resetState();
    QString text = decoder.decode(line.bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text = TrimProfile(text);
    if (text.startsWith(u';'))
        return line;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.lastIndexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = TrimProfile(text.mid(1, close - 1));
        }
        return line;
    }
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return line;
    line.name = TrimProfile(text.left(equals));
    if (line.name.isEmpty())
        return line;
    line.kind = Kind::Entry;
    line.value = TrimProfile(text.mid(equals + 1));
    if (IsQuotedByPair(line.value))
        line.value = line.value.mid(1, line.value.size() - 2);
    return line;
}

std::optional<std::pair<qsizetype, qsizetype>>
IniDocument::sectionRange(const QString& section) const {
    const QString wanted = TrimProfile(section);
    const auto count = qsizetype(lines.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (lines[size_t(i)].kind != Kind::Section || !SameName(lines[size_t(i)].name, wanted))
            continue;
        qsizetype last = i + 1;
        while (last < count && lines[size_t(last)].kind != Kind::Section)
            ++last;
        return std::pair{i + 1, last};
    }
    return std::nullopt;
}

std::optional<qsizetype> IniDocument::findEntry(const QString& section, const QString& key) const {
    const auto range = sectionRange(section);
    if (!range)
        return std::nullopt;
    const QString wanted = TrimProfile(key);
    for (qsizetype i = range->first; i < range->second; ++i) {
        const Line& line = lines[size_t(i)];
        if (line.kind == Kind::Entry && SameName(line.name, wanted))
            return i;
    }
    return std::nullopt;
}

QByteArray IniDocument::serialize() const {
    QByteArray content;
    for (const Line& line : lines)
        content += line.bytes + line.end;
    return content;
}

QByteArray IniDocument::lineEnd() const {
    for (const Line& line : lines) {
        if (line.end.endsWith('\n'))
            return line.end;
    }
    return kDefaultLineEnd;
}

void IniDocument::completeEnd(Line& line, const QByteArray& end) {
    if (line.end.isEmpty())
        line.end = end;
    else if (line.end == "\r")
        line.end = "\r\n";
}

IniFile::IniFile(QString path, QByteArray encoding)
    : m_path(std::move(path)), m_encoding(std::move(encoding)) {}

IniFile::~IniFile() = default;

QString IniFile::path() const {
    return m_path;
}

QByteArray IniFile::encoding() const {
    return m_encoding;
}

std::shared_ptr<const IniDocument> IniFile::load() const {
    std::optional<QByteArray> content; // nullopt: no file, or a file that cannot be read
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    else if (file.exists())
        qCWarning(lcApp) << "cannot read" << m_path << file.errorString();

    QMutexLocker lock(&m_cacheMutex);
    if (m_cache && content == m_cacheContent)
        return m_cache;
    auto document = std::make_shared<IniDocument>();
    QStringDecoder decoder(m_encoding.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        qCWarning(lcApp) << "unknown code page" << m_encoding << "for" << m_path;
    else if (content)
        *document = IniDocument::parse(*content, decoder);
    m_cache = document;
    m_cacheContent = content;
    return m_cache;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const auto document = load();
    const auto entry = document->findEntry(section, key);
    return entry ? document->lines[size_t(*entry)].value : defaultValue;
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const {
    const auto document = load();
    const auto entry = document->findEntry(section, key);
    if (!entry)
        return defaultValue;
    return ParseProfileInt(document->lines[size_t(*entry)].value).value_or(defaultValue);
}

QStringList IniFile::sections() const {
    const auto document = load();
    QStringList names;
    QSet<QString> seen;
    for (const auto& line : document->lines) {
        if (line.kind == IniDocument::Kind::Section && !seen.contains(line.name.toCaseFolded())) {
            seen.insert(line.name.toCaseFolded());
            names.append(line.name);
        }
    }
    return names;
}

QStringList IniFile::keys(const QString& section) const {
    const auto document = load();
    QStringList names;
    const auto range = document->sectionRange(section);
    if (!range)
        return names;
    QSet<QString> seen;
    for (qsizetype i = range->first; i < range->second; ++i) {
        const auto& line = document->lines[size_t(i)];
        if (line.kind == IniDocument::Kind::Entry && !seen.contains(line.name.toCaseFolded())) {
            seen.insert(line.name.toCaseFolded());
            names.append(line.name);
        }
    }
    return names;
}

std::vector<IniFile::Entry> IniFile::entries() const {
    const auto document = load();
    std::vector<Entry> found;
    QSet<QString> sectionsSeen;
    const QString* section = nullptr; // null: before the first section, or in a repeated one
    for (const auto& line : document->lines) {
        if (line.kind == IniDocument::Kind::Section) {
            const QString folded = line.name.toCaseFolded();
            section = sectionsSeen.contains(folded) ? nullptr : &line.name;
            sectionsSeen.insert(folded);
        } else if (line.kind == IniDocument::Kind::Entry && section) {
            found.push_back({*section, line.name, line.value});
        }
    }
    return found;
}

bool IniFile::writeInt(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString sectionName = TrimProfile(section);
    const QString keyName = TrimProfile(key);
    // Anything that would read back as another line, another key or a comment is refused
    // rather than written into a file that other programs read too.
    if (sectionName.isEmpty() || BreaksLine(sectionName) || keyName.isEmpty() ||
        BreaksLine(keyName) || keyName.contains(u'=') || keyName.startsWith(u'[') ||
        keyName.startsWith(u';') || BreaksLine(value)) {
        qCWarning(lcApp) << "refused to write" << section << key << "into" << m_path;
        return false;
    }
    // Blanks at either end, or a pair of quotes around it, would be lost on reading; a pair
    // of quotes keeps such a value whole.
    const bool quote = TrimProfile(value) != value || IsQuotedByPair(value);
    const QString stored = quote ? QString(u'"') + value + u'"' : value;

    QStringEncoder encoder(m_encoding.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) {
        qCWarning(lcApp) << "unknown code page" << m_encoding << "for" << m_path;
        return false;
    }
    const auto encode = [&encoder](const QString& text) {
        encoder.resetState();
        QByteArray bytes = encoder.encode(text);
        return encoder.hasError() ? std::optional<QByteArray>() : std::optional(bytes);
    };
    const auto valueBytes = encode(stored);
    const auto keyBytes = encode(keyName);
    const auto sectionBytes = encode(sectionName);
    if (!valueBytes || !keyBytes || !sectionBytes) {
        qCWarning(lcApp) << "text for" << section << key << "does not fit the code page"
                         << m_encoding << "of" << m_path;
        return false;
    }

    // A file that exists but cannot be read would otherwise be replaced by one line.
    if (QFileInfo::exists(m_path) && !QFile(m_path).open(QIODevice::ReadOnly)) {
        qCWarning(lcApp) << "cannot read" << m_path << "to change it";
        return false;
    }
    IniDocument document = *load();
    const QByteArray end = document.lineEnd();
    auto& lines = document.lines;
    using Line = IniDocument::Line;
    const Line entry{*keyBytes + '=' + *valueBytes, end, IniDocument::Kind::Entry, keyName, value};

    if (const auto found = document.findEntry(sectionName, keyName)) {
        Line& line = lines[size_t(*found)];
        // The key keeps its spelling and the line its spacing: only the value changes.
        // "=" is never part of a multi-byte character in the code pages these files use.
        qsizetype valueStart = line.bytes.indexOf('=') + 1;
        while (valueStart < line.bytes.size() &&
               (line.bytes.at(valueStart) == ' ' || line.bytes.at(valueStart) == '\t'))
            ++valueStart;
        line.bytes = line.bytes.left(valueStart) + *valueBytes;
    } else if (const auto range = document.sectionRange(sectionName)) {
        // After the section's last non-blank line, so that a blank line before the next
        // section stays where it was.
        qsizetype at = range->first;
        for (qsizetype i = range->first; i < range->second; ++i) {
            if (!lines[size_t(i)].bytes.trimmed().isEmpty())
                at = i + 1;
        }
        if (at > 0)
            IniDocument::completeEnd(lines[size_t(at - 1)], end);
        lines.insert(lines.begin() + at, entry);
    } else {
        if (!lines.empty())
            IniDocument::completeEnd(lines.back(), end);
        lines.push_back(
            Line{'[' + *sectionBytes + ']', end, IniDocument::Kind::Section, sectionName, {}});
        lines.push_back(entry);
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document.serialize()) < 0 ||
        !file.commit()) {
        qCWarning(lcApp) << "cannot write" << m_path << file.errorString();
        return false;
    }
    QMutexLocker lock(&m_cacheMutex);
    m_cache.reset();
    return true;
}

std::optional<int> ParseProfileInt(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && IsProfileBlank(text.at(i)))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';

    quint32 base = 10;
    if (i + 2 < text.size() && text.at(i) == u'0' && (text.at(i + 1).toLower() == u'x') &&
        DigitValue(text.at(i + 2), 16)) {
        base = 16;
        i += 2;
    }
    quint32 value = 0; // wraps modulo 2^32, as 32-bit readers of these files do
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const auto digit = DigitValue(text.at(i), base);
        if (!digit)
            break;
        value = value * base + *digit;
        anyDigit = true;
    }
    while (i < text.size() && IsProfileBlank(text.at(i)))
        ++i;
    // "3x" or "1.5" is no integer: taking its leading digits would turn a typing error into
    // a setting nobody chose.
    if (!anyDigit || i < text.size())
        return std::nullopt;
    if (negative)
        value = 0U - value;
    return static_cast<int>(value);
}

} // namespace tavrel::app
