// The pieces of an export line: personnel-number width, date patterns, CSV quoting, the file
// name rule and the separator names.
#include "records/CsvExportWriter.h"
#include "records/ExportFields.h"
#include "records/ExportMessages.h"
#include "records/ExportSettings.h"
#include "records/RecordTimePattern.h"

#include <QTest>

using namespace tavrel;
using records::ExportFormat;

Q_DECLARE_METATYPE(tavrel::records::ExportFormat)

class TestExportFormat : public QObject {
    Q_OBJECT

private slots:
    // Rows for PadPersonnelNumber: zeros are added on the left up to the width, and longer numbers
    // keep only their last width characters.
    void personnelNumberWidth_data() {
        QTest::addColumn<QString>("userid");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default width") << "123" << 6 << "000123";
        // Eight digits cut to width 6 keep the rightmost six, 345678, not the first six.
        QTest::newRow("longer than the width") << "12345678" << 6 << "345678";
        // A width of 0 leaves the number unchanged.
        QTest::newRow("no width") << "123" << 0 << "123";
        QTest::newRow("width 12") << "123" << 12 << "000000000123";
        // With width 20 the result is still 12 characters, the same as width 12, so padding stops
        // at nine added zeros.
        QTest::newRow("at most nine zeros") << "123" << 20 << "000000000123";
        QTest::newRow("exact") << "654321" << 6 << "654321";
        // Width 1 keeps only the last digit.
        QTest::newRow("width 1") << "123" << 1 << "3";
    }
    void personnelNumberWidth() {
        QFETCH(QString, userid);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(records::PadPersonnelNumber(userid, width), expected);
    }

    // Every pattern row formats the same moment, 2024-03-05 08:07:09, so month 3, minute 7 and
    // second 9 can be told apart in the output.
    void datePatterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first offered") << "yyyy-mm-dd hh:mm:ss"
                                       << "2024-03-05 08:07:09";
        QTest::newRow("second offered") << "yyyy-m-d hh:mm:ss"
                                        << "2024-3-5 08:07:09";
        QTest::newRow("third offered") << "yy-mm-dd hh:mm:ss"
                                       << "24-03-05 08:07:09";
        QTest::newRow("fourth offered") << "yyyymmddhhmmss"
                                        << "20240305080709";
        // The slash is not copied literally: it prints '-', the date separator.
        QTest::newRow("slash prints the date separator") << "yyyy/mm/dd"
                                                         << "2024-03-05";
        QTest::newRow("n is the minute") << "hh:nn"
                                         << "08:07";
        QTest::newRow("one-letter forms") << "d.m.yy h:n:s"
                                          << "5.3.24 8:7:9";
        // An m that comes after an hour letter is the minute, even with other text in between.
        QTest::newRow("m after the hour across text") << "hh - mm"
                                                      << "08 - 07";
        QTest::newRow("m without an hour is the month") << "mm"
                                                        << "03";
        // After nn has printed the minute, a following m is the month again.
        QTest::newRow("m after a minute is the month") << "hh:nn mm"
                                                       << "08:07 03";
        QTest::newRow("other characters are copied") << "at hh o'clock"
                                                     << "at 08 o'clock";
        // A single y gives the two-digit year, the same as yy.
        QTest::newRow("a lone y is the short year") << "y"
                                                    << "24";
        // Only lower-case letters are pattern letters; capital letters are copied as they are.
        QTest::newRow("capitals are copied") << "YYYY-MM"
                                             << "YYYY-MM";
        QTest::newRow("empty") << ""
                               << "";
    }
    void datePatterns() {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        const QDateTime time(QDate(2024, 3, 5), QTime(8, 7, 9));
        QCOMPARE(records::FormatRecordTime(time, pattern), expected);
    }

    // 23:59:58 on 1999-12-31 checks two-digit hours past noon. In "yy-m-d h:mm:ss" the first m,
    // with no hour before it, prints the month 12; the mm after h prints the minute 59.
    void afternoonHours() {
        const QDateTime time(QDate(1999, 12, 31), QTime(23, 59, 58));
        QCOMPARE(records::FormatRecordTime(time, QStringLiteral("yy-m-d h:mm:ss")),
                 QStringLiteral("99-12-31 23:59:58"));
    }

    // Rows for CsvField: a value is quoted only when it holds a comma, a double quote, a line feed
    // or a carriage return. Inner quotes are doubled, so say "hi" becomes "say ""hi""" inside
    // quotes.
    void csvQuoting_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Front door"
                               << "Front door";
        QTest::newRow("comma") << "Li, Wei"
                               << "\"Li, Wei\"";
        QTest::newRow("quote") << "say \"hi\""
                               << "\"say \"\"hi\"\"\"";
        QTest::newRow("line feed") << "Line\nlead"
                                   << "\"Line\nlead\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\"";
        // A semicolon does not trigger quoting, and neither do leading or trailing blanks.
        QTest::newRow("semicolon stays") << "a;b"
                                         << "a;b";
        QTest::newRow("blanks stay") << " a "
                                     << " a ";
        QTest::newRow("empty") << ""
                               << "";
        // What a spreadsheet would run gets its apostrophe first, then the quotes it needs.
        QTest::newRow("formula") << "+1+1"
                                 << "'+1+1";
        // The apostrophe goes in before quoting, so the quotes enclose it: "'=SUM(1,2)".
        QTest::newRow("formula with a comma") << "=SUM(1,2)"
                                              << "\"'=SUM(1,2)\"";
        // A value that already starts with an apostrophe also gets one added in front, giving ''x.
        QTest::newRow("leading apostrophe") << "'x"
                                            << "''x";
        // A minus sign inside the value gets no apostrophe.
        QTest::newRow("minus inside stays") << "Ann-Marie"
                                            << "Ann-Marie";
    }
    void csvQuoting() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(records::CsvField(value), expected);
    }

    // Rows for ExportFileName: the result always ends in the lower-case extension of the chosen
    // format, replacing the old extension or appending one.
    void fileNameExtension_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper case") << "report.TXT" << ExportFormat::Text << "report.txt";
        QTest::newRow("kept") << "report.txt" << ExportFormat::Text << "report.txt";
        QTest::newRow("none") << "report" << ExportFormat::Csv << "report.csv";
        QTest::newRow("other format") << "report.csv" << ExportFormat::Text << "report.txt";
        // Only the text after the last dot is replaced, so march.2024 keeps its inner dot.
        QTest::newRow("last extension only")
            << "march.2024.txt" << ExportFormat::Csv << "march.2024.csv";
        // A dot in a folder name is not an extension, so .txt is appended to report.
        QTest::newRow("dot in a folder")
            << "/tmp/a.b/report" << ExportFormat::Text << "/tmp/a.b/report.txt";
        // An .xls name becomes .xlsx.
        QTest::newRow("old spreadsheet") << "book.xls" << ExportFormat::Xlsx << "book.xlsx";
        QTest::newRow("spreadsheet kept") << "book.xlsx" << ExportFormat::Xlsx << "book.xlsx";
    }
    void fileNameExtension() {
        QFETCH(QString, chosen);
        QFETCH(ExportFormat, format);
        QFETCH(QString, expected);
        QCOMPARE(records::ExportFileName(chosen, format), expected);
    }

    // Rows for SeparatorCharacter: the words Tab and Space and the single characters offered map
    // to one character; anything else gives no value.
    void separatorNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("character"); // empty: not offered
        QTest::newRow("Tab") << "Tab"
                             << "\t";
        QTest::newRow("Space") << "Space"
                               << " ";
        QTest::newRow("comma") << ","
                               << ",";
        QTest::newRow("slash") << "/"
                               << "/";
        QTest::newRow("underscore") << "_"
                                    << "_";
        QTest::newRow("not offered") << "|"
                                     << "";
        // Names are matched with case, so "tab" is not offered.
        QTest::newRow("case matters") << "tab"
                                      << "";
    }
    void separatorNames() {
        QFETCH(QString, name);
        QFETCH(QString, character);
        const std::optional<QChar> separator = records::SeparatorCharacter(name);
        // Checks presence first. The character is compared only when a value came back.
        QCOMPARE(separator.has_value(), !character.isEmpty());
        if (separator)
            QCOMPARE(QString(*separator), character);
    }

    // The heading follows the checked fields in field order, in the built-in texts here.
    void headingsFollowTheMask_data() {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<QStringList>("headings");
        // The default mask gives four headings and the full mask gives nine, always in field order
        // whichever bits are set.
        QTest::newRow("default") << uint(records::kDefaultFieldMask)
                                 << QStringList{"编号", "日期/时间", "机器号", "状态"};
        QTest::newRow("all") << uint(records::kAllExportFields)
                             << QStringList{"编号", "姓名",     "日期/时间", "机器号", "机器名称",
                                            "状态", "状态名称", "部门",      "职务"};
        // Mask 256 selects only the last field, Duty.
        QTest::newRow("last only") << uint(256) << QStringList{"职务"};
        // Mask 0 gives an empty heading list.
        QTest::newRow("none") << uint(0) << QStringList{};
    }
    // Without a language file the spreadsheet is offered as what it is, an .xlsx file.
    void formatListOffersXlsx() {
        const QStringList captions = records::ExportFormatCaptions();
        // Three captions in this order: text, CSV, spreadsheet. Index 2 must name Excel and the
        // .xlsx pattern.
        QCOMPARE(captions.size(), 3);
        QVERIFY(captions[0].endsWith(QStringLiteral("(*.txt)")));
        QVERIFY(captions[1].endsWith(QStringLiteral("(*.csv)")));
        QVERIFY(captions[2].startsWith(QStringLiteral("Excel")));
        QVERIFY(captions[2].endsWith(QStringLiteral("(*.xlsx)")));
        // The save-dialog filter for Xlsx ends in "|*.xlsx".
        QVERIFY(records::ExportSaveFilter(ExportFormat::Xlsx).endsWith(QStringLiteral("|*.xlsx")));
    }

    void headingsFollowTheMask() {
        QFETCH(uint, mask);
        QFETCH(QStringList, headings);
        QCOMPARE(records::ExportHeadings(mask), headings);
    }
};

QTEST_GUILESS_MAIN(TestExportFormat)
#include "test_export_format.moc"
