#include "PersonImportTable.h"

#include <QFile>
#include <QStringDecoder>

namespace tavrel::personnel {
namespace {

// The separator of the heading line, quoted headings looked past.
QChar separatorOf(QStringView text) {
    bool quoted = false;
    bool semicolon = false;
    bool tab = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u',')
            return u',';
        else if (c == u'\r' || c == u'\n')
            break;
        semicolon |= c == u';';
        tab |= c == u'\t';
    }
    if (semicolon)
        return u';';
    return tab ? u'\t' : u',';
}

// Splits the text into records of fields; a quoted field may hold separators, doubled quotes
// and line breaks. Lines end with LF, CR LF or CR alone.
std::vector<QStringList> splitRecords(QStringView text) {
    const QChar separator = separatorOf(text);
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool recordStarted = false;
    auto endField = [&] {
        record << field;
        field.clear();
    };
    auto endRecord = [&] {
        endField();
        records.push_back(record);
        record.clear();
        recordStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        recordStarted = true;
        if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRecord();
        } else {
            field += c;
        }
    }
    if (recordStarted || quoted || !field.isEmpty())
        endRecord();
    return records;
}

} // namespace

QString DecodeCsvText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE);
        return utf16.decode(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gbk("GBK");
    return gbk.isValid() ? QString(gbk.decode(bytes)) : text;
}

PersonTable ParseCsvTable(const QByteArray& bytes) {
    return TableOfRows(splitRecords(DecodeCsvText(bytes)));
}

} // namespace tavrel::personnel
