// Personnel files: CSV and spreadsheet reading, the import's classification of every row, its
// all-or-none storing, and export followed by import, on SQLite and on a real PostgreSQL
// server.
#include "PersonWorld.h"
#include "personnel/DepartmentTree.h"
#include "personnel/PersonExport.h"
#include "personnel/PersonImport.h"
#include "personnel/PersonSearch.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::personnel;
using test::NewPerson;

// Lets QFETCH carry the code-page setting as a column of the data tables.
Q_DECLARE_METATYPE(tavrel::records::ExportEncoding)

namespace {

// Prepends the FF FE mark by hand. The reader recognises UTF-16 by that mark, as the "utf-16 with
// mark" row relies on.
QByteArray utf16le(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return "\xFF\xFE" + QByteArray(encoder.encode(text));
}

// GBK bytes carry no mark, so the reader must tell them from UTF-8 by their content or by the code
// page.
QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// Every row of a table, the headings first, cells joined with "|".
QStringList flattened(const PersonTable& table) {
    // The headings take the first entry, so a file whose headings are empty still leaves an empty
    // string at the front.
    QStringList rows{table.headings.join(u'|')};
    for (const QStringList& row : table.rows)
        rows << row.join(u'|');
    return rows;
}

// "LINE action KEY" of each row.
QStringList outcomes(const ImportReport& report) {
    // trimmed() drops the trailing space left when a row has no key, so an accepted row reads "2
    // add".
    QStringList lines;
    for (const ImportRow& row : report.rows)
        lines << QStringLiteral("%1 %2 %3")
                     .arg(row.line)
                     .arg(ImportActionWord(row.action), ImportRowKey(row))
                     .trimmed();
    return lines;
}

// Builds a table from CSV written in a string, by encoding it as UTF-8 and reading it with the
// UTF-8 page.
PersonTable table(const QString& csv) {
    return ParseCsvTable(csv.toUtf8(), records::ExportEncoding::Utf8WithBom);
}

// Returns the new department's id, or nothing when adding failed, so callers can check it with
// QVERIFY before using it.
std::optional<int> department(const app::DatabaseConnection& db, const QString& name, int parent) {
    const DepartmentResult added = AddDepartment(db, name, parent);
    return added.ok() ? std::optional(added.id) : std::nullopt;
}

// picture = false keeps photos out of the search. A failed search gives an empty vector, so a
// later size comparison fails instead of dereferencing nothing.
std::vector<Person> everybody(const app::DatabaseConnection& db) {
    PersonQuery query;
    query.picture = false;
    return SearchPersons(db, query).value_or(std::vector<Person>{});
}

} // namespace

class TestPersonImport : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;
    // Holds the files the file-reading tests write. Paths are built with filePath so that each
    // file lands inside this directory.
    QTemporaryDir m_dir;

private slots:
    // The code page is the setting the reader falls back on. A byte-order mark, or bytes that are
    // valid in only one encoding, decide the encoding regardless of the page.
    void csvReading_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<records::ExportEncoding>("codePage"); // the export code page setting
        QTest::addColumn<QStringList>("rows");

        const auto gbkPage = records::ExportEncoding::Gbk;
        const auto utf8Page = records::ExportEncoding::Utf8WithBom;
        const QStringList plain{"number|name", "1|王伟", "2|Ann"};
        QTest::newRow("utf-8 with mark, CR LF") << QByteArray("\xEF\xBB\xBFnumber,name\r\n1,") +
                                                       QString("王伟").toUtf8() + "\r\n2,Ann\r\n"
                                                << gbkPage << plain;
        QTest::newRow("utf-8 without mark, no last line end")
            << QByteArray("number,name\n1,") + QString("王伟").toUtf8() + "\n2,Ann" << utf8Page
            << plain;
        // These GBK bytes are not valid UTF-8, so under either page they are read as GBK, which
        // the next row confirms with the UTF-8 page.
        QTest::newRow("gbk, as the export writes it")
            << gbk(QStringLiteral("number,name\r\n1,王伟\r\n2,Ann\r\n")) << gbkPage << plain;
        QTest::newRow("gbk that is no utf-8, utf-8 page")
            << gbk(QStringLiteral("number,name\r\n1,王伟\r\n2,Ann\r\n")) << utf8Page << plain;
        QTest::newRow("utf-8 that is no gbk, gbk page")
            << QByteArray("number,name\n1,") + QString("张").toUtf8() + "\n"
            << gbkPage << QStringList{"number|name", "1|张"};
        // D6 B0 D4 B1: 职员 in GBK, and two other characters in UTF-8.
        QTest::newRow("valid in both, gbk page")
            << QByteArray("number,name\r\n1,\xD6\xB0\xD4\xB1\r\n") << gbkPage
            << QStringList{"number|name", "1|职员"};
        // When the bytes are valid in both encodings, the page decides. The same four bytes read
        // as two Chinese characters under GBK and as two other characters under UTF-8.
        QTest::newRow("valid in both, utf-8 page")
            << QByteArray("number,name\r\n1,\xD6\xB0\xD4\xB1\r\n") << utf8Page
            << QStringList{"number|name", "1|\u05B0\u0531"};
        QTest::newRow("the mark wins over the page")
            << QByteArray("\xEF\xBB\xBFnumber,name\r\n1,\xD6\xB0\xD4\xB1\r\n") << gbkPage
            << QStringList{"number|name", "1|\u05B0\u0531"};
        QTest::newRow("utf-16 with mark, tabs")
            << utf16le(QStringLiteral("number\tname\r\n1\t王伟\r\n2\tAnn\r\n")) << gbkPage << plain;
        QTest::newRow("semicolons")
            << QByteArray("number;name\n1;") + QString("王伟").toUtf8() + "\n2;Ann\n"
            << utf8Page << plain;
        // A doubled quote inside quotes becomes a single quote, and a CR LF inside quotes stays in
        // the cell. A quoted "" gives an empty cell, not a quote character.
        QTest::newRow("quoted separators, quotes and line breaks")
            << QByteArray("number,address\n1,\"A, \"\"B\"\"\r\nC\"\n2,\"\"\n") << gbkPage
            << QStringList{"number|address", "1|A, \"B\"\r\nC", "2|"};
        // The semicolon and line break inside the quoted heading do not choose the separator, so
        // the comma outside the quotes still splits the cells.
        QTest::newRow("separators inside a quoted heading")
            << QByteArray("\"x;y\nz\",name\n1,2\n") << gbkPage << QStringList{"x;y\nz|name", "1|2"};
        // Short rows are not padded to the heading's width, and a blank line stays as an empty
        // row, so row positions still match the lines of the file.
        QTest::newRow("short and blank rows kept")
            << QByteArray("number,name,card\n1\n\n2,,9\n") << gbkPage
            << QStringList{"number|name|card", "1", "", "2||9"};
        // What the export marked as text for spreadsheets, one apostrophe, comes back as it was.
        QTest::newRow("text marks taken off")
            << QByteArray("number,name,phone\n1,'=1+1,'-2\n2,\"'@A, B\",''x\n3,O'Brien,'\n")
            << gbkPage << QStringList{"number|name|phone", "1|=1+1|-2", "2|@A, B|'x", "3|O'Brien|"};
    }
    // An empty input is refused under the page of every row, since it holds no headings.
    void csvReading() {
        QFETCH(QByteArray, bytes);
        QFETCH(records::ExportEncoding, codePage);
        QFETCH(QStringList, rows);
        const PersonTable parsed = ParseCsvTable(bytes, codePage);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QCOMPARE(flattened(parsed), rows);
        QVERIFY(!ParseCsvTable(QByteArray(), codePage).ok());
    }

    // A file of more cells than a personnel list can have is refused, not held.
    void csvCellLimit() {
        // The first line gives 2 cells, and N commas on the second line give N + 1, so the file
        // has N + 3 cells, which is over the limit N. After chopping three commas the count is 2 +
        // (N - 2) = N.
        QByteArray bytes = "number,name\n";
        bytes += QByteArray(kMaxPersonFileCells, ',');
        const PersonTable refused = ParseCsvTable(bytes, records::ExportEncoding::Gbk);
        QCOMPARE(refused.error, TooManyCellsText());
        QVERIFY(refused.rows.empty());
        bytes.chop(3); // the limit itself is allowed
        QVERIFY(ParseCsvTable(bytes, records::ExportEncoding::Gbk).ok());
    }

    void sheetReading() {
        // The second string is split into two runs, which are joined into "name". The rPh text
        // inside it is left out.
        const QByteArray shared = "<sst><si><t>number</t></si><si><r><t>na</t></r><r><t>me</t></r>"
                                  "<rPh><t>ignored</t></rPh></si><si><t>王伟</t></si></sst>";
        // Cells by reference (a gap in row 2, row 3 left out), an inline string, a number
        // written with a fraction and one written whole, a formula's text.
        const QByteArray sheet =
            "<worksheet><sheetData>"
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>card</t></is></c></row>"
            "<row r=\"2\"><c r=\"A2\"><v>1024</v></c><c r=\"C2\"><v>7.5</v></c></row>"
            "<row r=\"4\"><c r=\"A4\"><v>1.025E3</v></c><c r=\"B4\" t=\"s\"><v>2</v></c>"
            "<c r=\"C4\" t=\"str\"><f>x</f><v>00123</v></c><c r=\"D4\" t=\"s\"><v>99</v></c></row>"
            "</sheetData></worksheet>";
        const PersonTable parsed = ParseXlsxSheet(shared, sheet);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        // A cell without a value (the shared string 99 is not there) takes no place.
        QCOMPARE(flattened(parsed),
                 (QStringList{"number|name|card", "1024||7.5", "", "1025|王伟|00123"}));
        // XML that is cut off is refused, not read as far as it goes.
        QVERIFY(!ParseXlsxSheet({}, "<worksheet><sheetData><row>").ok());
        // A forged row number asks for no million empty rows.
        QVERIFY(!ParseXlsxSheet({}, "<worksheet><sheetData><row r=\"1\"/><row r=\"2000000\"/>"
                                    "</sheetData></worksheet>")
                     .ok());
    }

    // Rows reaching to column 1,000 hold what their values need: empty cells nothing, a value
    // there a thousand cells, so that a few thousand such rows already pass the limit.
    void sheetCellLimit_data() {
        QTest::addColumn<QByteArray>("farCell");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("refused");
        // Each row that holds a value in column 1,000 counts as 1,000 cells. beyond rows of that
        // kind are therefore more than the limit, while beyond - 4 rows stay within it.
        const int beyond = int(kMaxPersonFileCells / 1000) + 2;
        // Ten times as many rows of empty cells are still accepted, because empty cells count as
        // nothing.
        QTest::newRow("empty cells") << QByteArray("<c r=\"ALL%1\"/>") << beyond * 10 << false;
        QTest::newRow("values, within the limit")
            << QByteArray("<c r=\"ALL%1\" t=\"inlineStr\"><is><t>x</t></is></c>") << beyond - 4
            << false;
        QTest::newRow("values beyond the limit")
            << QByteArray("<c r=\"ALL%1\" t=\"inlineStr\"><is><t>x</t></is></c>") << beyond << true;
    }
    void sheetCellLimit() {
        QFETCH(QByteArray, farCell);
        QFETCH(int, rows);
        QFETCH(bool, refused);
        QByteArray sheet = "<worksheet><sheetData>";
        for (int row = 1; row <= rows; ++row)
            sheet += "<row r=\"" + QByteArray::number(row) + "\">" +
                     QByteArray(farCell).replace("%1", QByteArray::number(row)) + "</row>";
        sheet += "</sheetData></worksheet>";
        const PersonTable parsed = ParseXlsxSheet({}, sheet);
        // An accepted sheet has an empty error. A refused one carries the same text as the CSV
        // cell limit.
        QCOMPARE(parsed.error, refused ? TooManyCellsText() : QString());
        if (refused)
            return;
        // The first row becomes the headings, so rows - 1 data rows are left. Each data row is
        // 1,000 cells wide when its far cell holds a value, and empty when it does not.
        QCOMPARE(int(parsed.rows.size()), rows - 1);
        for (const QStringList& row : parsed.rows)
            QCOMPARE(row.size(), farCell.contains("<t>") ? 1000 : 0);
    }

    // So many shared strings that no sheet could use them all are refused too.
    void sharedStringLimit() {
        // The loop runs from 0 through kMaxPersonFileCells, which makes one string more than the
        // limit. Chopping five bytes removes exactly one "<si/>", leaving the limit itself, which
        // is accepted.
        QByteArray strings = "<sst>";
        for (qsizetype i = 0; i <= kMaxPersonFileCells; ++i)
            strings += "<si/>";
        const QByteArray sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v>"
                                 "</c></row></sheetData></worksheet>";
        QCOMPARE(ParseXlsxSheet(strings + "</sst>", sheet).error, TooManyCellsText());
        strings.chop(5);
        QCOMPARE(ParseXlsxSheet(strings + "</sst>", sheet).error, QString());
    }

    // The file's extension decides which reader is used. A .txt file, a .xlsx file that is no zip
    // archive and an empty .csv file are each refused, with the path named in the error.
    void unreadableFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("other extension") << "list.txt" << QByteArray("number\n1\n");
        QTest::newRow("workbook that is no zip") << "list.xlsx" << QByteArray("number\n1\n");
        QTest::newRow("empty csv") << "empty.csv" << QByteArray();
    }
    void unreadableFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const PersonTable read = ReadPersonTable(path, records::ExportEncoding::Gbk);
        QVERIFY(!read.ok());
        QVERIFY2(read.error.contains(path), qPrintable(read.error));
    }

    void everyRefusal_data() { TAVREL_BOTH_DIALECTS(); }
    void everyRefusal() {
        TAVREL_PERSON_WORLD(m_databases, db);
        const auto top = LoadDepartmentTree(*db);
        QVERIFY(top && top->defaultDepartment());
        const auto sales = department(*db, QStringLiteral("Sales"), *top->defaultDepartment());
        QVERIFY(sales);
        Person stored = NewPerson(QStringLiteral("500"), QStringLiteral("Old"));
        stored.cardnum = QStringLiteral("777");
        stored.telephone = QStringLiteral("kept");
        stored.birthday = QDate(1980, 1, 2);
        QVERIFY(test::AddPerson(*db, stored, {QStringLiteral("1")}));
        // The department path in the file is the default department's name, a slash, and Sales
        // beneath it.
        const QString topName = top->find(*top->defaultDepartment())->name;

        const PersonTable file =
            table("Number,Name,Card No,Department path,Group,Verify mode,Authority,Birthday,"
                  "Terminals,Remarks\n"
                  "1001,Ann,555," +
                  topName +
                  "/Sales,2,1,3,1990-05-01,2 3,x\n"
                  "500,New name,777,,16,,,,,\n"  // a change: the phone stays
                  "0102,Bob,,,,,,,,\n"           // leading zero
                  "12a,Cid,,,,,,,,\n"            // not decimal
                  "123456789,Dee,,,,,,,,\n"      // too long
                  ",Nobody,1,,,,,,,\n"           // no number
                  "1003,Dan,555,,,,,,,\n"        // the card of row 2
                  "1004,Eve,777,,,,,,,\n"        // the card of a stored person
                  "1005,Fay,12x,,,,,,,\n"        // card not decimal
                  "1006,Gus,,Nowhere,,,,,,\n"    // unknown department
                  "1007,Hal,,,17,,,,,\n"         // group out of range
                  "1008,Ivy,,,one,,,,,\n"        // group no number
                  "1009,Jon,,,,4,,,,\n"          // verify mode out of range
                  "1010,Kim,,,,,9,,,\n"          // authority out of range
                  "1011,Lee,,,,,,1990-13-01,,\n" // no date
                  "1012,Max,,,,,,,99,\n"         // terminal not registered
                  "1001,Ann again,,,,,,,,\n"     // the number of row 2
                  "1013," +
                  QString(51, u'N') +
                  ",,,,,,,,\n"                        // longer than the column
                  ",,,,,,,,,\n"                       // blank: skipped
                  "1014,Oz,,Sales,,,,,,\n"            // a department by its name alone
                  "0105,Pat,,,x,,,,,\n"               // the number's fault before the group's
                  "\"1015\",\"Ned\tTab\",,,,,,,,\n"); // a tab, as a terminal may send it
        // Row 22 ("0105,Pat" with group x) shows that the number's fault is reported before the
        // group's. Rows 8 and 18 show that cards and numbers are compared with earlier rows of the
        // file as well as with stored persons.
        const QStringList expected{
            "2 add",
            "3 change",
            "4 refused Msg159",
            "5 refused PersonNumberNotDigits",
            "6 refused PersonNumberTooLong",
            "7 refused Msg83",
            "8 refused Msg160",
            "9 refused Msg160",
            "10 refused PersonCardNotDigits",
            "11 refused PersonDeptMissing",
            "12 refused PersonGroupRange",
            "13 refused PersonImportNotNumber",
            "14 refused PersonModeRange",
            "15 refused PersonAuthorityRange",
            "16 refused PersonImportDate",
            "17 refused PersonTerminalMissing",
            "18 refused PersonImportRepeated",
            "19 refused PersonTextInvalid",
            "21 add",
            "22 refused Msg159",
            "23 add",
        };
        // This snapshot of every column lets the trial run be shown to write nothing at all, not
        // merely to add no rows.
        const QStringList before =
            test::Rows(*db, QStringLiteral("SELECT * FROM Userinfo ORDER BY Userid"));

        // The second option turns on the trial run: the report is complete, but stored stays false
        // and the table stays the same.
        const ImportReport dryRun = ImportPersons(*db, file, {std::nullopt, true});
        QVERIFY2(dryRun.ok(), qPrintable(dryRun.error + dryRun.databaseError));
        QCOMPARE(outcomes(dryRun), expected);
        QCOMPARE(dryRun.ignoredHeadings, QStringList{"Remarks"});
        QVERIFY(!dryRun.stored);
        QCOMPARE(test::Rows(*db, QStringLiteral("SELECT * FROM Userinfo ORDER BY Userid")), before);
        QCOMPARE(test::PairingsOf(*db, QStringLiteral("1001")), QStringList());
        // Each reason in words, the detail put in.
        QCOMPARE(ImportRowReason(dryRun.rows[9]), QStringLiteral("部门Nowhere不存在！"));
        QCOMPARE(dryRun.rows[11].detail, QStringLiteral("组号"));

        // The real run stores the accepted rows even though other rows are refused. The numbers
        // are stored as text, so they sort with "500" last.
        const ImportReport imported = ImportPersons(*db, file, {std::nullopt, false});
        QVERIFY(imported.stored);
        QCOMPARE(outcomes(imported), expected);
        QCOMPARE(test::Rows(*db, QStringLiteral("SELECT Userid FROM Userinfo ORDER BY Userid")),
                 (QStringList{"1001", "1014", "1015", "500"}));
        QCOMPARE(ReadPerson(*db, QStringLiteral("1015")).person->name, QStringLiteral("Ned\tTab"));
        const auto ann = ReadPerson(*db, QStringLiteral("1001")).person;
        QVERIFY(ann);
        QCOMPARE(ann->deptid, sales);
        QCOMPARE(ann->cardnum, QStringLiteral("555"));
        QCOMPARE(ann->groupid, 2);
        QCOMPARE(ann->userFlag, 1);
        QCOMPARE(ann->mgFlag, 3);
        QCOMPARE(ann->birthday, QDate(1990, 5, 1));
        QCOMPARE(test::PairingsOf(*db, QStringLiteral("1001")), (QStringList{"2:0", "3:0"}));
        // Blank cells in columns the file has clear the field, such as the birthday and the
        // terminals. Columns the file lacks, such as the phone, keep the stored value.
        const auto changed = ReadPerson(*db, QStringLiteral("500")).person;
        QVERIFY(changed);
        QCOMPARE(changed->name, QStringLiteral("New name"));
        QCOMPARE(changed->birthday, QDate()); // the column is in the file, its cell blank
        QCOMPARE(changed->telephone, QStringLiteral("kept"));
        QCOMPARE(changed->groupid, 16);
        QCOMPARE(test::PairingsOf(*db, QStringLiteral("500")), QStringList()); // blank: none
        QCOMPARE(ReadPerson(*db, QStringLiteral("1014")).person->deptid, sales);
    }

    void newPersonsDepartment_data() { TAVREL_BOTH_DIALECTS(); }
    // The first option is the department given to new persons who have none in the file. Left
    // empty, it falls back to the default department.
    void newPersonsDepartment() {
        TAVREL_PERSON_WORLD(m_databases, db);
        const auto top = LoadDepartmentTree(*db);
        QVERIFY(top && top->defaultDepartment());
        const auto sales = department(*db, QStringLiteral("Sales"), *top->defaultDepartment());
        QVERIFY(sales);
        const PersonTable file = table("number,name\n7,Ann\n");
        QCOMPARE(outcomes(ImportPersons(*db, file, {sales, false})), QStringList{"2 add"});
        QCOMPARE(ReadPerson(*db, QStringLiteral("7")).person->deptid, sales);
        QCOMPARE(outcomes(ImportPersons(*db, table("number,name\n8,Bob\n"), {})),
                 QStringList{"2 add"});
        QCOMPARE(ReadPerson(*db, QStringLiteral("8")).person->deptid, top->defaultDepartment());

        // What keeps the rows from being looked at at all.
        const ImportReport unknownDept = ImportPersons(*db, file, {*sales + 100, false});
        // Problems that concern the whole file stop the import before any row is looked at. The
        // examples are an unknown department id, no number heading, and both number and userid as
        // headings.
        QVERIFY(unknownDept.error.contains(QString::number(*sales + 100)));
        QVERIFY(unknownDept.rows.empty());
        QVERIFY(!ImportPersons(*db, table("name,card\nAnn,1\n"), {}).error.isEmpty());
        QVERIFY(!ImportPersons(*db, table("number,userid\n1,2\n"), {}).error.isEmpty());
    }

    // A card is one card however many zeros lead it, between the rows of one file too, where
    // each row asks again with as many spellings as its card has.
    void cardsInOneFile_data() {
        // Each case runs on both dialects. Cards are compared as values, so leading zeros make no
        // difference, but a trailing zero does: 70 and 5550 are different cards from 7 and 555.
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("expected");
        const QList<std::tuple<const char*, QString, QStringList>> cases = {
            {"a leading zero", "1,A,555\n2,B,0555\n", {"2 add", "3 refused Msg160"}},
            {"the widest spelling first",
             "1,A,00000000000000000007\n2,B,7\n3,C,70\n",
             {"2 add", "3 refused Msg160", "4 add"}},
            {"the same digits, other cards",
             "1,A,5550\n2,B,555\n3,C,0055\n4,D,55\n",
             {"2 add", "3 add", "4 add", "5 refused Msg160"}},
        };
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
            for (const auto& [name, rows, expected] : cases)
                QTest::addRow("%s, %s", name, qPrintable(test::DialectName(dialect)))
                    << dialect << rows << expected;
        }
    }
    void cardsInOneFile() {
        QFETCH(QString, rows);
        QFETCH(QStringList, expected);
        TAVREL_PERSON_WORLD(m_databases, db);
        const ImportReport report = ImportPersons(*db, table("number,name,card\n" + rows), {});
        // stored is true even when rows are refused, because refused rows are left out and do not
        // stop the rest from being written.
        QVERIFY2(report.stored, qPrintable(report.error + report.databaseError));
        QCOMPARE(outcomes(report), expected);
    }

    void allOrNone_data() { TAVREL_BOTH_DIALECTS(); }
    void allOrNone() {
        TAVREL_PERSON_WORLD(m_databases, db);
        QVERIFY(test::AddPerson(*db, NewPerson(QStringLiteral("1"), QStringLiteral("One"))));
        QVERIFY(test::RefuseOnTable(*db, QStringLiteral("Userinfo"), QStringLiteral("INSERT"),
                                    QStringLiteral("NEW.Userid = '4'")));
        const QStringList before =
            test::Rows(*db, QStringLiteral("SELECT * FROM Userinfo ORDER BY Userid"));
        const ImportReport report = ImportPersons(
            *db, table("number,name\n1,Changed\n2,Two\n3,Three\n4,Four\n5,Five\n"), {});
        QVERIFY(!report.stored);
        QVERIFY2(report.databaseError.contains(QStringLiteral("refused")),
                 qPrintable(report.databaseError));
        // The rows up to the failure; the change and the additions before it are gone again.
        QCOMPARE(outcomes(report),
                 (QStringList{"2 change", "3 add", "4 add", "5 refused PersonNotStored"}));
        QCOMPARE(test::Rows(*db, QStringLiteral("SELECT * FROM Userinfo ORDER BY Userid")), before);
    }

    // Every dialect is combined with CSV in both encodings and with a workbook.
    void roundTrip_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<QString>("extension");
        QTest::addColumn<records::ExportEncoding>("encoding");
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
            const QByteArray name = test::DialectName(dialect).toLatin1();
            QTest::newRow(name + " csv utf-8")
                << dialect << "csv" << records::ExportEncoding::Utf8WithBom;
            QTest::newRow(name + " csv gbk") << dialect << "csv" << records::ExportEncoding::Gbk;
            QTest::newRow(name + " xlsx") << dialect << "xlsx" << records::ExportEncoding::Gbk;
        }
    }
    void roundTrip() {
        QFETCH(QString, extension);
        QFETCH(records::ExportEncoding, encoding);
        TAVREL_PERSON_WORLD(m_databases, db);
        const auto top = LoadDepartmentTree(*db);
        QVERIFY(top && top->defaultDepartment());
        const auto sales = department(*db, QStringLiteral("销售部"), *top->defaultDepartment());
        QVERIFY(sales);
        // The comma and the quotes in this name and in the duty below test quoting in both the
        // writer and the reader.
        const auto east = department(*db, QStringLiteral("East, \"1\""), *sales);
        QVERIFY(east);
        Person full = test::FullPerson();
        full.cardnum = QStringLiteral("0001234567"); // a card keeps its zeros
        full.deptid = east;
        full.groupid = 0;
        full.duty = QStringLiteral("Clerk, \"senior\"");
        Person bare = NewPerson(QStringLiteral("7"));
        bare.deptid.reset();
        QVERIFY(test::AddPerson(*db, full, {QStringLiteral("3"), QStringLiteral("10")}));
        QVERIFY(test::AddPerson(*db, bare));
        const std::vector<Person> persons = everybody(*db);
        QCOMPARE(persons.size(), std::size_t(2));

        // The data tag names the file, and its spaces are replaced with dashes, so every row
        // writes its own file.
        const QString path =
            m_dir.filePath(QStringLiteral("%1.%2").arg(QTest::currentDataTag(), extension))
                .replace(u' ', u'-');
        const PersonExportResult exported = ExportPersons(*db, persons, path, encoding);
        QVERIFY2(exported.ok(), qPrintable(exported.error));
        QCOMPARE(exported.persons, 2);
        const PersonTable read = ReadPersonTable(path, encoding);
        QVERIFY2(read.ok(), qPrintable(read.error));

        // Read back over the stored persons: nothing to refuse, nothing written; pairings a
        // terminal made stay its own.
        QVERIFY(test::Execute(*db, QStringLiteral("UPDATE UserPower SET PowerFlag = 1")));
        // Before this snapshot every pairing's flag is set to 1. The reimport must then report
        // "same", write nothing, and leave flag 1 in place.
        const QStringList before = test::Rows(*db, QStringLiteral("SELECT * FROM Userinfo"));
        QCOMPARE(outcomes(ImportPersons(*db, read, {})), (QStringList{"2 same", "3 same"}));
        QCOMPARE(test::Rows(*db, QStringLiteral("SELECT * FROM Userinfo")), before);
        QCOMPARE(test::PairingsOf(*db, QStringLiteral("1024")), (QStringList{"10:1", "3:1"}));

        // Into a database that has the departments and terminals but not the persons.
        QVERIFY(test::Execute(*db, QStringLiteral("DELETE FROM UserPower")));
        // The departments and terminals stay while the persons go, so the file's department paths
        // and terminal numbers still resolve.
        QVERIFY(test::Execute(*db, QStringLiteral("DELETE FROM Userinfo")));
        QCOMPARE(outcomes(ImportPersons(*db, read, {})), (QStringList{"2 add", "3 add"}));
        // A person without a department gets the default one: a blank cell names none.
        Person expectedBare = persons[1];
        // The bare person's blank department cell comes back as the default department.
        expectedBare.deptid = top->defaultDepartment();
        const std::vector<Person> again = everybody(*db);
        QCOMPARE(again.size(), std::size_t(2));
        // Passwords and photos stay out of the file.
        Person expectedFull = persons[0];
        // Passwords are not exported, so the reimported person has none. Photos were never
        // searched, so they play no part in the comparison.
        expectedFull.pwd.clear();
        QCOMPARE(again[0], expectedFull);
        QCOMPARE(again[1], expectedBare);
        // Pairings created by the import carry flag 0.
        QCOMPARE(test::PairingsOf(*db, QStringLiteral("1024")), (QStringList{"10:0", "3:0"}));
    }
};

// A main function without a GUI application is enough, since the test only reads files and talks
// to the databases.
QTEST_GUILESS_MAIN(TestPersonImport)
#include "test_person_import.moc"
