/*
 * Turns CSV bytes into a PersonTable. DecodeCsvText picks the text encoding, and separatorOf
 * chooses the field separator from the heading line. splitRecords then cuts the text into records,
 * passing each field through ValueOfSpreadsheetText and counting cells against
 * kMaxPersonFileCells. TableOfRows finally takes the first record as the headings.
 */
#include "PersonImportTable.h"
#include "records/SpreadsheetText.h"

#include <QFile>
#include <QStringDecoder>
#include <optional>

namespace tavrel::personnel {
namespace {

// The separator of the heading line, quoted headings looked past.
QChar separatorOf(QStringView text) {
    // Each quote flips `quoted`, so a doubled quote inside a quoted heading leaves it quoted. For
    // `"a,b";c` the comma is skipped and the semicolon decides.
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
    // When both occur outside quotes and no comma does, the semicolon wins over the tab.
    if (semicolon)
        return u';';
    return tab ? u'\t' : u',';
}

// Splits the text into records of fields; a quoted field may hold separators, doubled quotes
// and line breaks. Lines end with LF, CR LF or CR alone. Nothing when the text holds more
// cells than a file may.
std::optional<std::vector<QStringList>> splitRecords(QStringView text) {
    const QChar separator = separatorOf(text);
    std::vector<QStringList> rows;
    QStringList record;
    QString field;
    bool quoted = false;
    bool recordStarted = false;
    qsizetype cells = 0;
    // Every field is counted, empty ones included, since each still costs a list entry.
    auto endField = [&] {
        record << records::ValueOfSpreadsheetText(field);
        field.clear();
        ++cells;
    };
    auto endRecord = [&] {
        endField();
        rows.push_back(record);
        record.clear();
        recordStarted = false;
    };
    // The loop stops as soon as the count passes the limit, so an oversized file is never split
    // whole.
    for (qsizetype i = 0; i < text.size() && cells <= kMaxPersonFileCells; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else {
                // A closing quote ends the quoting but not the field: `"ab"c` gives `abc`.
                quoted = false;
            }
            continue;
        }
        // Set on any character read outside quotes, an opening quote included, so a blank line
        // still yields a record of one empty field.
        recordStarted = true;
        if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CR LF ends one record, not two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRecord();
        } else {
            field += c;
        }
    }
    // Keeps a last record without a line break, or one whose quote never closes. A text ending in
    // a line break adds no empty record.
    if (recordStarted || quoted || !field.isEmpty())
        endRecord();
    if (cells > kMaxPersonFileCells)
        return std::nullopt;
    return rows;
}

} // namespace

QString DecodeCsvText(const QByteArray& bytes, records::ExportEncoding codePage) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE);
        return utf16.decode(bytes.mid(2));
    }
    // The fallback is UTF-8 for GBK and GBK for any other code page.
    const records::ExportEncoding other = codePage == records::ExportEncoding::Gbk
                                              ? records::ExportEncoding::Utf8WithBom
                                              : records::ExportEncoding::Gbk;
    QString first;
    for (const records::ExportEncoding page : {codePage, other}) {
        QStringDecoder decoder(records::ExportEncodingName(page).toLatin1().constData());
        QString text = decoder.decode(bytes);
        // An encoding name the decoder does not know counts as not valid.
        if (decoder.isValid() && !decoder.hasError())
            return text;
        // Only the first page's text is kept, as the fallback shown below.
        if (page == codePage)
            first = std::move(text);
    }
    // Valid in neither: the export code page shows what can be shown.
    return first;
}

PersonTable ParseCsvTable(const QByteArray& bytes, records::ExportEncoding codePage) {
    auto rows = splitRecords(DecodeCsvText(bytes, codePage));
    if (!rows) {
        PersonTable table;
        table.error = TooManyCellsText();
        return table;
    }
    return TableOfRows(std::move(*rows));
}

} // namespace tavrel::personnel
