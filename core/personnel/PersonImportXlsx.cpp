#include "PersonImportTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>
#include <unzip.h>

namespace tavrel::personnel {
namespace {

// A part of the workbook larger than this is refused rather than inflated into memory.
constexpr quint64 kMaxPartBytes = 128ULL * 1024 * 1024;
// The rows a sheet can have; a row numbered beyond them is no row of a real sheet.
constexpr int kMaxRows = 1024 * 1024;
// Columns beyond this are not personnel data; the limit keeps a forged reference from asking
// for a huge row.
constexpr int kMaxColumns = 1024;

class Zip {
public:
    explicit Zip(const QString& fileName)
        : m_file(unzOpen64(QFile::encodeName(fileName).constData())) {}
    ~Zip() {
        if (m_file)
            unzClose(m_file);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool isOpen() const { return m_file != nullptr; }

    // The member's bytes; nothing when it is missing, too large or damaged.
    std::optional<QByteArray> read(const char* name) {
        if (unzLocateFile(m_file, name, 0) != UNZ_OK)
            return std::nullopt;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.uncompressed_size > kMaxPartBytes || unzOpenCurrentFile(m_file) != UNZ_OK)
            return std::nullopt;
        QByteArray bytes;
        // The size the archive claims is only a hint: a damaged one may claim anything.
        bytes.reserve(qsizetype(std::min<quint64>(info.uncompressed_size, 16 * 1024 * 1024)));
        char buffer[64 * 1024];
        int got = 0;
        while ((got = unzReadCurrentFile(m_file, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, got);
            if (quint64(bytes.size()) > kMaxPartBytes)
                break;
        }
        const bool crcOk = unzCloseCurrentFile(m_file) == UNZ_OK;
        if (got < 0 || !crcOk || quint64(bytes.size()) > kMaxPartBytes)
            return std::nullopt;
        return bytes;
    }

private:
    unzFile m_file;
};

// A sheet's text holds a character XML cannot carry (a control character a terminal sent, a
// carriage return XML would turn into a line feed) as "_xHHHH_", the code in hexadecimal;
// "_x005F_" is the underscore that begins such a text of its own.
QString decodedXmlText(const QString& text) {
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString decoded;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        decoded += QStringView(text).mid(from, match.capturedStart() - from);
        decoded += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        from = match.capturedEnd();
    }
    decoded += QStringView(text).mid(from);
    return decoded;
}

// The text of a string item (<si> or <is>), runs joined; phonetic hints left out.
QString itemText(QXmlStreamReader& xml) {
    const QString endName = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += decodedXmlText(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

// Nothing when there are more strings than a sheet may have cells: no cell could name them.
std::optional<QStringList> sharedStrings(const QByteArray& xmlBytes) {
    QStringList strings;
    QXmlStreamReader xml(xmlBytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si")) {
            if (strings.size() >= kMaxPersonFileCells)
                return std::nullopt;
            strings << itemText(xml);
        }
    }
    return strings;
}

// "AB12" -> 27; -1 when the reference has no column letters.
int columnOf(QStringView reference) {
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isUpper() && reference[i].unicode() < 128; ++i) {
        column = column * 26 + (reference[i].unicode() - 'A' + 1);
        if (column > kMaxColumns)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}

// A number cell as it would be typed: whole numbers without a fraction or exponent.
QString numberText(const QString& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok && std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return value;
}

QString cellValue(QXmlStreamReader& xml, const QString& type, const QStringList& shared) {
    QString value;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("v"))
                value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == QLatin1String("is"))
                value = itemText(xml);
            else
                xml.skipCurrentElement();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
            break;
        }
    }
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok && index >= 0 && index < shared.size() ? shared[index] : QString();
    }
    if (type.isEmpty() || type == QLatin1String("n"))
        return numberText(value);
    return value;
}

QStringList rowCells(QXmlStreamReader& xml, const QStringList& shared) {
    QStringList cells;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("row"))
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() != QLatin1String("c")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        int column = columnOf(attributes.value(QLatin1String("r")));
        if (column < 0)
            column = int(cells.size());
        const QString value =
            cellValue(xml, attributes.value(QLatin1String("t")).toString(), shared);
        // An empty cell takes no place: the row is only as long as its last value, so that
        // memory follows the values, whatever the cells' references claim.
        if (column >= kMaxColumns || value.isEmpty())
            continue;
        while (cells.size() <= column)
            cells << QString();
        cells[column] = value;
    }
    return cells;
}

QString memberTarget(const QByteArray& workbookXml, const QByteArray& relationsXml) {
    QString id;
    QXmlStreamReader workbook(workbookXml);
    while (!workbook.atEnd() && id.isEmpty()) {
        if (workbook.readNext() == QXmlStreamReader::StartElement &&
            workbook.name() == QLatin1String("sheet")) {
            for (const QXmlStreamAttribute& attribute : workbook.attributes()) {
                if (attribute.name() == QLatin1String("id"))
                    id = attribute.value().toString();
            }
        }
    }
    QXmlStreamReader relations(relationsXml);
    while (!id.isEmpty() && !relations.atEnd()) {
        if (relations.readNext() == QXmlStreamReader::StartElement &&
            relations.name() == QLatin1String("Relationship") &&
            relations.attributes().value(QLatin1String("Id")) == id) {
            QString target = relations.attributes().value(QLatin1String("Target")).toString();
            return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

} // namespace

PersonTable ParseXlsxSheet(const QByteArray& sharedStringsXml, const QByteArray& sheetXml) {
    PersonTable refused;
    refused.error = TooManyCellsText();
    const std::optional<QStringList> shared = sharedStrings(sharedStringsXml);
    if (!shared)
        return refused;
    std::vector<QStringList> rows;
    QXmlStreamReader xml(sheetXml);
    int expectedRow = 1;
    qsizetype cells = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row"))
            continue;
        bool numbered = false;
        const int number = xml.attributes().value(QLatin1String("r")).toInt(&numbered);
        // Rows a sheet leaves out are empty ones; they keep their place for the line numbers.
        if ((numbered && number > kMaxRows) || rows.size() >= std::size_t(kMaxRows)) {
            PersonTable table;
            table.error = QStringLiteral("the sheet has more rows than a sheet can hold");
            return table;
        }
        if (numbered && number > expectedRow) {
            for (; expectedRow < number; ++expectedRow)
                rows.emplace_back();
        }
        rows.push_back(rowCells(xml, *shared));
        cells += rows.back().size();
        if (cells > kMaxPersonFileCells)
            return refused;
        ++expectedRow;
    }
    if (xml.hasError()) {
        PersonTable table;
        table.error = QStringLiteral("the sheet is damaged: %1").arg(xml.errorString());
        return table;
    }
    return TableOfRows(std::move(rows));
}

PersonTable ReadXlsxTable(const QString& fileName) {
    PersonTable table;
    Zip zip(fileName);
    if (!zip.isOpen()) {
        table.error = QStringLiteral("%1: not a readable workbook").arg(fileName);
        return table;
    }
    const QString member =
        memberTarget(zip.read("xl/workbook.xml").value_or(QByteArray()),
                     zip.read("xl/_rels/workbook.xml.rels").value_or(QByteArray()));
    const auto sheet = zip.read(member.toUtf8().constData());
    if (!sheet) {
        table.error = QStringLiteral("%1: the workbook has no readable sheet").arg(fileName);
        return table;
    }
    table = ParseXlsxSheet(zip.read("xl/sharedStrings.xml").value_or(QByteArray()), *sheet);
    if (!table.ok())
        table.error = QStringLiteral("%1: %2").arg(fileName, table.error);
    return table;
}

} // namespace tavrel::personnel
