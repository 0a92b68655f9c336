// The text, CSV and spreadsheet files as they land on disk: separators, fields, code pages,
// quoting, empty exports, and earlier files kept when an export does not finish.
#include "records/ExportFields.h"
#include "records/ExportWriter.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrel;
using records::ExportFormat;

// Registered so the data tables can carry these enums as column types.
Q_DECLARE_METATYPE(tavrel::records::ExportFormat)
Q_DECLARE_METATYPE(tavrel::records::ExportEncoding)

namespace {

// The UTF-8 byte order mark that every Utf8WithBom text or CSV file in these tests begins with.
const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// Person 123 at 2024-03-05 08:07:09 on terminal 1, status "I"; and a person whose name and
// duty would break a CSV line.
std::vector<records::ListedRecord> SampleRecords() {
    records::ListedRecord plain;
    plain.userid = QStringLiteral("123");
    plain.name = QStringLiteral("张三");
    plain.checkTime = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9), Qt::UTC);
    plain.checkType = QStringLiteral("I");
    plain.statusText = QStringLiteral("In");
    plain.sensorid = QStringLiteral("1");
    plain.clientName = QStringLiteral("Front door");
    plain.deptName = QStringLiteral("Sales");
    plain.duty = QStringLiteral("Clerk");
    // A copy of plain, so only the changed fields differ: id 7, one minute later at 08:08:09, a
    // name with a comma and quotes, and a duty with a line break.
    records::ListedRecord awkward = plain;
    awkward.userid = QStringLiteral("7");
    awkward.name = QStringLiteral("Li, \"Wei\"");
    awkward.checkTime = awkward.checkTime.addSecs(60);
    awkward.duty = QStringLiteral("Line\nlead");
    return {plain, awkward};
}

// Writes the records through the settings' writer; the error text, empty on success.
QString WriteExport(const QString& file, const records::ExportSettings& settings,
                    const std::vector<records::ListedRecord>& rows) {
    // open with the headings of the mask, writeRecord for each row, then finish, in that order.
    // The first step that fails ends the export and returns its error.
    const auto writer = records::MakeExportWriter(settings);
    if (!writer->open(file, records::ExportHeadings(settings.fieldMask)))
        return writer->error();
    for (const auto& row : rows) {
        if (!writer->writeRecord(row))
            return writer->error();
    }
    // A file counts as written only after finish succeeds. unfinishedExportKeepsTheEarlierFile
    // relies on this.
    return writer->finish() ? QString() : writer->error();
}

QByteArray ReadFile(const QString& file) {
    QFile in(file);
    // An unreadable file yields "<missing>", so it never equals expected content.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

QByteArray Unzipped(const QString& workbook, const QString& member) {
    QProcess unzip;
    // unzip -p prints one archive member to standard output. A timeout after thirty seconds or a
    // non-zero exit gives an empty result.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), workbook, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

QString XmlText(QString text) {
    // &amp; is undone last, so escaped text such as &amp;lt; becomes the literal &lt; rather than
    // <.
    return text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QString Attribute(const QString& attributes, const QString& name) {
    // \b keeps the name from matching the tail of a longer attribute name, so "s" does not match
    // inside "cols". An absent attribute gives an empty string.
    const QRegularExpression pattern(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
    return XmlText(pattern.match(attributes).captured(1));
}

// The number format code of each cell style of the workbook, by style index; empty for a
// style without one of its own.
QStringList CellFormats(const QString& workbook) {
    // numFmt codes are keyed by their id. An xf whose id has no numFmt entry gets an empty code.
    const QString xml = QString::fromUtf8(Unzipped(workbook, QStringLiteral("xl/styles.xml")));
    static const QRegularExpression numFmt(QStringLiteral("<numFmt ([^>]*)/>"));
    QMap<QString, QString> codes;
    for (const auto& match : numFmt.globalMatch(xml))
        codes.insert(Attribute(match.captured(1), QStringLiteral("numFmtId")),
                     Attribute(match.captured(1), QStringLiteral("formatCode")));
    // Only the first cellXfs block is read. Each xf's position in it is the style index that a
    // cell's s attribute names.
    static const QRegularExpression cellXfs(QStringLiteral("<cellXfs[^>]*>(.*?)</cellXfs>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Matches both a self-closing xf and one with child elements.
    static const QRegularExpression xf(QStringLiteral("<xf ([^>]*?)/?>"));
    QStringList formats;
    for (const auto& match : xf.globalMatch(cellXfs.match(xml).captured(1)))
        formats << codes.value(Attribute(match.captured(1), QStringLiteral("numFmtId")));
    return formats;
}

// The cells of one sheet, row by row, from the workbook's XML: a text cell as its text, a
// number as "#" and its value to six decimals, followed by " @" and the number format when
// its style has one.
QList<QStringList> SheetRows(const QString& workbook, int sheet) {
    const QString xml = QString::fromUtf8(
        Unzipped(workbook, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    // Parsed once per call and indexed by each cell's s attribute below.
    const QStringList formats = CellFormats(workbook);
    static const QRegularExpression rowPattern(QStringLiteral("<row [^>]*>(.*?)</row>"),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cellPattern(QStringLiteral("<c ([^>]*)>(.*?)</c>"),
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression textPattern(QStringLiteral("<t[^>]*>(.*?)</t>"),
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression valuePattern(QStringLiteral("<v>(.*?)</v>"));
    QList<QStringList> rows;
    // One list per row element, in document order, so the heading row comes first.
    for (const auto& row : rowPattern.globalMatch(xml)) {
        QStringList cells;
        for (const auto& cell : cellPattern.globalMatch(row.captured(1))) {
            const QString attributes = cell.captured(1);
            // A cell with any t attribute is read from its t element. Cells without one are
            // numbers.
            if (!Attribute(attributes, QStringLiteral("t")).isEmpty()) {
                cells << XmlText(textPattern.match(cell.captured(2)).captured(1));
                continue;
            }
            // For example, 08:07:09 is 29229 seconds, and 29229 / 86400 gives .338299, so the
            // sample time reads #45356.338299.
            QString number =
                u'#' + QString::number(valuePattern.match(cell.captured(2)).captured(1).toDouble(),
                                       'f', 6);
            const QString style = Attribute(attributes, QStringLiteral("s"));
            // A cell without s, or whose style has no format of its own, keeps the bare number, as
            // terminal number #1.000000 does.
            const QString format = style.isEmpty() ? QString() : formats.value(style.toInt());
            if (!format.isEmpty())
                number += QStringLiteral(" @") + format;
            cells << number;
        }
        rows << cells;
    }
    return rows;
}

} // namespace

// Each test writes into m_dir and reads the result back. Workbook tests read it through unzip and
// skip when no unzip is found.
class TestExportWriters : public QObject {
    Q_OBJECT

private slots:
    void lineFiles_data();
    void lineFiles();
    void codePages_data();
    void codePages();
    void formulaCells_data();
    void formulaCells();
    void spreadsheet();
    void spreadsheetTimes_data();
    void spreadsheetTimes();
    void unfinishedExportKeepsTheEarlierFile_data();
    void unfinishedExportKeepsTheEarlierFile();
    void unwritableFolder();

private:
    QTemporaryDir m_dir;
};

// Besides the settings, each row gives how many samples to write and the file's whole content
// after the byte order mark.
void TestExportWriters::lineFiles_data() {
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("idWidth");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("separatorCount");
    QTest::addColumn<int>("records"); // how many of the samples
    QTest::addColumn<QString>("expected");

    const QString defaultPattern = QString::fromLatin1(records::kDefaultDatePattern);
    // Mask 45 is 1 + 4 + 8 + 32: id, date/time, terminal number and status. Width 6 pads 123 to
    // 000123, and each line ends with CRLF.
    QTest::newRow("defaults") << ExportFormat::Text << 45u << defaultPattern << 6 << "\t" << 1 << 1
                              << "000123\t2024-03-05 08:07:09\t1\tI\r\n";
    QTest::newRow("three dashes") << ExportFormat::Text << 45u << defaultPattern << 6 << "-" << 3
                                  << 1 << "000123---2024-03-05 08:07:09---1---I\r\n";
    // A separator count of 0 joins fields with nothing between them.
    QTest::newRow("no separator") << ExportFormat::Text << 45u << defaultPattern << 6 << "-" << 0
                                  << 1 << "0001232024-03-05 08:07:091I\r\n";
    QTest::newRow("unpadded number") << ExportFormat::Text << 45u << defaultPattern << 0 << " " << 1
                                     << 1 << "123 2024-03-05 08:07:09 1 I\r\n";
    // Mask 1 is the id alone. A width of 20 is expected to give twelve digits here, not twenty.
    QTest::newRow("width 20") << ExportFormat::Text << 1u << defaultPattern << 20 << "\t" << 1 << 1
                              << "000000000123\r\n";
    QTest::newRow("date alone") << ExportFormat::Text << 4u << "yyyymmddhhmmss" << 6 << "\t" << 1
                                << 2 << "20240305080709\r\n20240305080809\r\n";
    // Text files leave a value's commas and quotes as they are, even with a comma separator.
    QTest::newRow("text is never quoted") << ExportFormat::Text << 3u << defaultPattern << 6 << ","
                                          << 1 << 2 << "000123,张三\r\n000007,Li, \"Wei\"\r\n";
    // CSV wraps a field holding a comma, a quote or a line break in quotes and doubles each inner
    // quote. The heading lists all nine fields in mask-bit order.
    QTest::newRow("csv all fields")
        << ExportFormat::Csv << 511u << defaultPattern << 6 << "\t" << 1 << 2
        << "编号,姓名,日期/时间,机器号,机器名称,状态,状态名称,部门,职务\r\n"
           "000123,张三,2024-03-05 08:07:09,1,Front door,I,In,Sales,Clerk\r\n"
           "000007,\"Li, \"\"Wei\"\"\",2024-03-05 08:08:09,1,Front door,I,In,Sales,"
           "\"Line\nlead\"\r\n";
    // CSV uses single commas whatever the separator, and the yy pattern writes the year as 24.
    QTest::newRow("csv ignores the text separator")
        << ExportFormat::Csv << 45u << "yy-mm-dd hh:mm:ss" << 6 << ";" << 3 << 1
        << "编号,日期/时间,机器号,状态\r\n000123,24-03-05 08:07:09,1,I\r\n";
    // With no records, a text file holds nothing after the mark and a CSV file holds only its
    // heading.
    QTest::newRow("empty text") << ExportFormat::Text << 45u << defaultPattern << 6 << "\t" << 1
                                << 0 << "";
    QTest::newRow("empty csv") << ExportFormat::Csv << 2u << defaultPattern << 6 << "\t" << 1 << 0
                               << "姓名\r\n";
}

void TestExportWriters::lineFiles() {
    QFETCH(ExportFormat, format);
    QFETCH(uint, mask);
    QFETCH(QString, pattern);
    QFETCH(int, idWidth);
    QFETCH(QString, separator);
    QFETCH(int, separatorCount);
    QFETCH(int, records);
    QFETCH(QString, expected);
    records::ExportSettings settings;
    settings.format = format;
    settings.fieldMask = mask;
    settings.datePattern = pattern;
    settings.idWidth = idWidth;
    // Only the first character of the separator column is used.
    settings.separator = separator.front();
    settings.separatorCount = separatorCount;
    // Always UTF-8 with its mark, so the check strips the mark and compares decoded text.
    settings.encoding = records::ExportEncoding::Utf8WithBom;
    auto rows = SampleRecords();
    // Keeps the first 0, 1 or 2 samples.
    rows.resize(std::size_t(records));
    const QString file = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(WriteExport(file, settings, rows), QString());
    const QByteArray bytes = ReadFile(file);
    QVERIFY(bytes.startsWith(kUtf8Mark));
    QCOMPARE(QString::fromUtf8(bytes.mid(kUtf8Mark.size())), expected);
}

void TestExportWriters::codePages_data() {
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<records::ExportEncoding>("encoding");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("expected"); // empty: the writer refuses the record
    QTest::addColumn<QString>("unwritable");  // the character the refusal names
    const auto gbk = records::ExportEncoding::Gbk;
    const auto utf8 = records::ExportEncoding::Utf8WithBom;
    const QString vietnamese = QString::fromUtf8("Nguy\xE1\xBB\x85n");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // A GBK file starts straight with the record. UTF-8 files start with the mark, and a CSV file
    // puts its heading right after it.
    QTest::newRow("GBK") << ExportFormat::Text << gbk << "张三"
                         << QByteArray("000123,\xD5\xC5\xC8\xFD\r\n") << "";
    QTest::newRow("UTF-8 with its mark") << ExportFormat::Text << utf8 << "张三"
                                         << QByteArray("\xEF\xBB\xBF"
                                                       "000123,\xE5\xBC\xA0\xE4\xB8\x89\r\n")
                                         << "";
    QTest::newRow("CSV heading after the mark")
        << ExportFormat::Csv << utf8 << "张三"
        << QByteArray("\xEF\xBB\xBF\xE7\xBC\x96\xE5\x8F\xB7,\xE5\xA7\x93\xE5\x90\x8D\r\n"
                      "000123,\xE5\xBC\xA0\xE4\xB8\x89\r\n")
        << "";
    QTest::newRow("UTF-8 writes what GBK lacks")
        << ExportFormat::Text << utf8 << vietnamese + u' ' + emoji
        << QByteArray("\xEF\xBB\xBF"
                      "000123,Nguy\xE1\xBB\x85n \xF0\x9F\x98\x80\r\n")
        << "";
    // The refusal names only the one character the code page lacks, not the whole name.
    QTest::newRow("GBK lacks a letter") << ExportFormat::Text << gbk << vietnamese << QByteArray()
                                        << QString::fromUtf8("\xE1\xBB\x85");
    // The emoji is two UTF-16 units in a QString, and the message must name it whole.
    QTest::newRow("GBK lacks a character outside the basic plane")
        << ExportFormat::Csv << gbk << u'A' + emoji << QByteArray() << emoji;
}

// A character the code page cannot hold is never replaced: the record is refused with a
// message naming the character and the line that holds it, and no file appears.
void TestExportWriters::codePages() {
    QFETCH(ExportFormat, format);
    QFETCH(records::ExportEncoding, encoding);
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);
    QFETCH(QString, unwritable);
    records::ExportSettings settings;
    settings.format = format;
    // Mask 3 writes the id and the name joined by a comma, so the line quoted in a refusal is
    // 000123,<name>.
    settings.fieldMask = 3;
    settings.separator = u',';
    settings.encoding = encoding;
    auto rows = SampleRecords();
    rows[0].name = name;
    const QString file = m_dir.filePath(QStringLiteral("page-") + QTest::currentDataTag());
    {
        // The writer lives only inside this block, so it is destroyed before the file check below.
        const auto writer = records::MakeExportWriter(settings);
        QVERIFY(writer->open(file, records::ExportHeadings(settings.fieldMask)));
        if (!expected.isEmpty()) {
            QVERIFY(writer->writeRecord(rows[0]));
            QVERIFY(writer->finish());
            QCOMPARE(ReadFile(file), expected);
            return;
        }
        // Lines are encoded a chunk at a time: the refusal comes with the record or at the end.
        QVERIFY(!(writer->writeRecord(rows[0]) && writer->finish()));
        QCOMPARE(writer->error(),
                 QStringLiteral("字符“%1”（在“000123,%2”中）无法以 GBK 编码写入，未导出任何记录。"
                                "请选择 UTF-8 编码后再导出。")
                     .arg(unwritable, name));
    }
    // Checked after the writer is gone, so neither the refusal nor the writer's destruction may
    // leave a file behind.
    QVERIFY(!QFile::exists(file));
}

void TestExportWriters::formulaCells_data() {
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<int>("separatorCount");
    QTest::addColumn<QString>("value"); // the name and the duty
    // The text file's or CSV file's record line; for a workbook, the name cell's text.
    QTest::addColumn<QString>("expected");

    const auto txt = ExportFormat::Text;
    const auto csv = ExportFormat::Csv;
    const auto xlsx = ExportFormat::Xlsx;
    struct Value {
        const char* tag;
        QString value;
        QString text; // as a text or CSV field holds it, unquoted
    };
    // In a text or CSV field, a value starting with =, +, -, @, a tab or an apostrophe gets one
    // more apostrophe in front. A mark inside the value changes nothing.
    const Value values[] = {
        {"equals", "=HYPERLINK(\"http://example.com\",\"x\")",
         "'=HYPERLINK(\"http://example.com\",\"x\")"},
        {"plus", "+1+1", "'+1+1"},
        {"minus", "-2+3", "'-2+3"},
        {"at", "@SUM(1)", "'@SUM(1)"},
        {"tab", "\tx", "'\tx"},
        {"leading apostrophe", "'quoted", "''quoted"},
        {"mark inside only", "Ann-Marie O'Brien", "Ann-Marie O'Brien"},
    };
    for (const Value& value : values) {
        // Mask 259 is 1 + 2 + 256: id, name and duty, so the value appears twice on the line,
        // separated by semicolons.
        QTest::addRow("txt, %s", value.tag) << txt << 259u << 1 << value.value
                                            << "000123;" + value.text + ";" + value.text + "\r\n";
        // CSV quotes the field, doubling inner quotes, only for values holding a double quote. Of
        // these values, only the HYPERLINK one does.
        const bool quoted = value.value.contains(u'"');
        const QString field =
            quoted ? u'"' + QString(value.text).replace("\"", "\"\"") + u'"' : value.text;
        QTest::addRow("csv, %s", value.tag)
            << csv << 259u << 1 << value.value << "000123," + field + "," + field + "\r\n";
        // A workbook cell keeps the value unchanged, without the apostrophe.
        QTest::addRow("xlsx, %s", value.tag) << xlsx << 259u << 1 << value.value << value.value;
    }
    // A value starting with a carriage return also gets the apostrophe, and CSV quotes it because
    // it holds a carriage return.
    QTest::newRow("csv, carriage return") << csv << 3u << 1 << "\r=1"
                                          << "000123,\"'\r=1\"\r\n";
    QTest::newRow("txt, carriage return") << txt << 3u << 1 << "\r=1"
                                          << "000123;'\r=1\r\n";
    // Fields joined without a separator are one cell, which only the first field begins.
    QTest::newRow("txt joined, later field") << txt << 3u << 0 << "+1"
                                             << "000123+1\r\n";
    QTest::newRow("txt joined, first field") << txt << 2u << 0 << "+1"
                                             << "'+1\r\n";
}

// A value a spreadsheet would run as a formula reaches text and CSV files as text, with the
// leading apostrophe spreadsheets know; workbooks hold it as it is, in a text cell.
void TestExportWriters::formulaCells() {
    QFETCH(ExportFormat, format);
    QFETCH(uint, mask);
    QFETCH(int, separatorCount);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    if (format == ExportFormat::Xlsx &&
        QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    records::ExportSettings settings;
    settings.format = format;
    settings.fieldMask = mask;
    // Text files use the semicolon. CSV keeps its commas, which is why the CSV expectations use
    // commas.
    settings.separator = u';';
    settings.separatorCount = separatorCount;
    settings.encoding = records::ExportEncoding::Utf8WithBom;
    auto rows = SampleRecords();
    rows.resize(1);
    // Name and duty get the same value, so both fields are checked.
    rows[0].name = value;
    rows[0].duty = value;
    const QString file = m_dir.filePath(QStringLiteral("formula-") + QTest::currentDataTag() +
                                        records::ExportExtension(format));
    QCOMPARE(WriteExport(file, settings, rows), QString());
    if (format == ExportFormat::Xlsx) {
        // Sheet 1 holds the heading row and the one record row.
        const QList<QStringList> sheet = SheetRows(file, 1);
        QCOMPARE(sheet.size(), 2);
        QCOMPARE(sheet[1], (QStringList{"000123", expected, expected}));
        return;
    }
    const QString text = QString::fromUtf8(ReadFile(file).mid(kUtf8Mark.size()));
    // For CSV, section from index 1 drops the heading line and keeps the record line with its
    // CRLF.
    QCOMPARE(format == ExportFormat::Csv ? text.section(QStringLiteral("\r\n"), 1) : text,
             expected);
}

// Personnel numbers stay text (their leading zeros count), terminal numbers are numbers, and
// times are date-time cells that show the chosen pattern.
void TestExportWriters::spreadsheet() {
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    records::ExportSettings settings;
    settings.format = ExportFormat::Xlsx;
    // All nine fields, with the other settings left at their defaults, including the date pattern
    // that appears as the time cells' format.
    settings.fieldMask = 511;
    const QString file = m_dir.filePath(QStringLiteral("book.xlsx"));
    QCOMPARE(WriteExport(file, settings, SampleRecords()), QString());
    // A workbook is a zip archive, and zip files start with the local file header signature
    // PK\x03\x04.
    QVERIFY(ReadFile(file).startsWith("PK\x03\x04"));
    const QList<QStringList> rows = SheetRows(file, 1);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], records::ExportHeadings(511));
    // The id stays text with its zeros. The time is serial number 45356.338299 formatted with the
    // pattern, and the terminal is the number 1.
    QCOMPARE(rows[1], (QStringList{"000123", "张三", "#45356.338299 @yyyy-mm-dd hh:mm:ss",
                                   "#1.000000", "Front door", "I", "In", "Sales", "Clerk"}));
    // One minute later adds 60 / 86400 to the time, giving .338993.
    QCOMPARE(rows[2], (QStringList{"000007", "Li, \"Wei\"", "#45356.338993 @yyyy-mm-dd hh:mm:ss",
                                   "#1.000000", "Front door", "I", "In", "Sales", "Line\nlead"}));

    // No records: the heading row alone.
    const QString empty = m_dir.filePath(QStringLiteral("empty.xlsx"));
    QCOMPARE(WriteExport(empty, settings, {}), QString());
    // An export with no records still writes the heading row.
    QCOMPARE(SheetRows(empty, 1), (QList<QStringList>{records::ExportHeadings(511)}));
}

void TestExportWriters::spreadsheetTimes_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("sensorid");
    QTest::addColumn<QStringList>("cells"); // time, terminal number
    // The sample time 2024-03-05 08:07:09 as a serial number. Each row appends the number format
    // it expects.
    const QString time = QStringLiteral("#45356.338299 @");
    // n and the one-letter forms become the spreadsheet's m forms, and the slashes come out as
    // dashes.
    QTest::newRow("slashes and one-letter forms")
        << "yyyy/m/d h:n:s"
        << "10" << QStringList{time + "yyyy-m-d h:m:s", "#10.000000"};
    QTest::newRow("digits run together")
        << "yyyymmddhhmmss"
        << "1" << QStringList{time + "yyyymmddhhmmss", "#1.000000"};
    // Non-Latin literal text is wrapped in double quotes, and nn becomes mm.
    QTest::newRow("Chinese words between")
        << "yyyy年m月d日 hh时nn分"
        << "1" << QStringList{time + "yyyy\"年\"m\"月\"d\"日\" hh\"时\"mm\"分\"", "#1.000000"};
    // A double quote in the pattern is escaped with a backslash, while dots below are quoted as
    // literals.
    QTest::newRow("double quote escaped") << "yyyy\"mm"
                                          << "1" << QStringList{time + "yyyy\\\"mm", "#1.000000"};
    QTest::newRow("dots quoted") << "d.m.yy"
                                 << "1" << QStringList{time + "d\".\"m\".\"yy", "#1.000000"};
    // Patterns a spreadsheet would read otherwise (month and second, a lone minute, month
    // digits run into a month name) keep the text the text file has; so does a terminal
    // number that is not written as a plain number.
    QTest::newRow("month before seconds") << "mm:ss"
                                          << "007" << QStringList{"03:09", "007"};
    QTest::newRow("minute alone") << "nn"
                                  << "1" << QStringList{"07", "#1.000000"};
    // mmm writes 033 from the sample month, as the text file would.
    QTest::newRow("three month letters") << "mmm"
                                         << "1" << QStringList{"033", "#1.000000"};
}

void TestExportWriters::spreadsheetTimes() {
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    QFETCH(QString, pattern);
    QFETCH(QString, sensorid);
    QFETCH(QStringList, cells);
    records::ExportSettings settings;
    settings.format = ExportFormat::Xlsx;
    // Mask 12 is 4 + 8: the date/time and the terminal number.
    settings.fieldMask = 12; // date/time, terminal number
    settings.datePattern = pattern;
    auto rows = SampleRecords();
    rows.resize(1);
    rows[0].sensorid = sensorid;
    const QString file =
        m_dir.filePath(QStringLiteral("times-%1.xlsx").arg(QTest::currentDataTag()));
    QCOMPARE(WriteExport(file, settings, rows), QString());
    // value(1) is the record row. If the sheet has none, it is an empty list, which fails the
    // comparison.
    QCOMPARE(SheetRows(file, 1).value(1), cells);
}

void TestExportWriters::unfinishedExportKeepsTheEarlierFile_data() {
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("txt") << ExportFormat::Text;
    QTest::newRow("csv") << ExportFormat::Csv;
    QTest::newRow("xlsx") << ExportFormat::Xlsx;
}

// A writer that never reaches finish() (a failed query, a crash of the caller) must not have
// replaced what the file held before.
void TestExportWriters::unfinishedExportKeepsTheEarlierFile() {
    QFETCH(ExportFormat, format);
    records::ExportSettings settings;
    settings.format = format;
    // The data tag in the name keeps each format's files apart and also filters the folder listing
    // below.
    const QString name = QStringLiteral("earlier-") + QTest::currentDataTag();
    const QString file = m_dir.filePath(name + records::ExportExtension(format));
    {
        // An earlier export at the target path, written directly before the writer runs.
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export\r\n");
    }
    {
        // Opened and given a record but never finished. Leaving the block destroys the writer.
        const auto writer = records::MakeExportWriter(settings);
        QVERIFY(writer->open(file, records::ExportHeadings(settings.fieldMask)));
        QVERIFY(writer->writeRecord(SampleRecords()[0]));
    }
    QCOMPARE(ReadFile(file), QByteArray("earlier export\r\n"));
    // Nothing half-written is left behind either.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(name),
             QStringList{name + records::ExportExtension(format)});

    // A finished export with the same settings does replace the earlier content.
    QCOMPARE(WriteExport(file, settings, SampleRecords()), QString());
    QVERIFY(ReadFile(file) != QByteArray("earlier export\r\n"));
}

void TestExportWriters::unwritableFolder() {
    // Every format must fail to open a path whose folders do not exist, and must say why.
    for (const ExportFormat format : {ExportFormat::Text, ExportFormat::Csv, ExportFormat::Xlsx}) {
        records::ExportSettings settings;
        settings.format = format;
        const auto writer = records::MakeExportWriter(settings);
        QVERIFY(!writer->open(m_dir.filePath(QStringLiteral("missing/folder/file")), {}));
        QVERIFY(!writer->error().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestExportWriters)
#include "test_export_writers.moc"
