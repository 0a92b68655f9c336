// On SQLite an export reads its rows straight from the SQLite library; the Qt driver's reading
// stays the reference. The same stored rows written through either must give the same file to
// the byte, for every field selection, code page, date pattern and format, and so must the
// real tavrel-cli. The rows are the awkward ones: empty and NULL values, quotes, commas, line
// breaks, tabs and formula-like names, non-ASCII text, midnight and the last second of a day,
// ids longer than any width, values the driver hands over as numbers or bytes.
#include "../app/PostgresCluster.h"
#include "ExportSettingsRow.h"
#include "RecordFixture.h"
#include "WorkbookParts.h"
#include "app/DatabaseConnection.h"
#include "app/DatabaseLocation.h"
#include "app/DatabaseQueries.h"
#include "app/SqliteRowInsert.h"
#include "records/ExportCursor.h"
#include "records/RecordExport.h"
#include "records/SqliteExportCursor.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrel;
using records::ExportFormat;

namespace {

// Records up to 2029 hold only what GBK can write; 2030 holds a name it cannot.
const records::RecordRange kGbkYears{QDate(2000, 1, 1), QDate(2029, 12, 31)};
// Reaches into 2030, so only files that can hold every character use it, as RangeFor chooses.
const records::RecordRange kEveryYear{QDate(2000, 1, 1), QDate(2030, 12, 31)};
// Sixty records are stepped through time by StoreTrickyWorld, and six more sit on the edges of
// days.
constexpr int kStrideRecords = 60;
constexpr int kEdgeRecords = 6;
// 66 records, all inside kGbkYears and all for people in kGbkPeople. An export that also covers
// 2030 expects one more, the record of person 9.
constexpr int kGbkRecords = kStrideRecords + kEdgeRecords;

// test::ExecuteAll runs these in order after the schema and status rows exist. Together they give
// departments, people, terminals and status texts with embedded commas and quotes, line breaks,
// tabs, empty strings, NULLs, leading = or -, surrounding spaces and non-ASCII text. SQL doubles a
// quote inside a literal, so 'O''Brien' stores O'Brien.
const QStringList kTrickyWorld{
    QStringLiteral("Insert into Dept(Deptid,DeptName,SupDeptid) values(1,'Sales',0)"),
    QStringLiteral("Insert into Dept(Deptid,DeptName,SupDeptid) values(2,'生产部',0)"),
    QStringLiteral("Insert into Dept(Deptid,DeptName,SupDeptid) values(3,'R&D, \"Lab\"',0)"),
    QStringLiteral("Insert into Dept(Deptid,DeptName,SupDeptid) values(4,'',0)"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) values('1','张三',1,'Clerk')"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) values('123456789012345678',"
                   "'O''Brien, \"Jr.\"',2,'Line\nlead')"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) values('7',NULL,3,NULL)"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) values('42','',4,'')"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                   "values('0099','=SUM(A1)',1,'-5')"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                   "values('100','x\r\ny',2,'tab\there')"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                   "values('2048','''quoted',3,'\"')"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                   "values('55','王',1,'  spaced  ')"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                   "values('9','Nguyễn 😀',1,'Ops')"),
    QStringLiteral("Insert into FingerClient(Clientid,ClientName,ClientNumber) "
                   "values('1001','Front door','1')"),
    QStringLiteral("Insert into FingerClient(Clientid,ClientName,ClientNumber) "
                   "values('1002','后门','2')"),
    QStringLiteral("Insert into FingerClient(Clientid,ClientName,ClientNumber) "
                   "values('1010','Gate, east','10')"),
    QStringLiteral("Insert into FingerClient(Clientid,ClientName,ClientNumber) "
                   "values('1255',NULL,'255')"),
    QStringLiteral("Update Status set StatusText='上班' where StatusChar='I'"),
    QStringLiteral("Update Status set StatusText='Out, \"late\"' where StatusChar='O'"),
    QStringLiteral("Update Status set StatusText='' where StatusChar='2'"),
};
// Every stored person except "9". Only these are given records in the years up to 2029.
const QStringList kGbkPeople{"1", "123456789012345678", "7", "42", "0099", "100", "2048", "55"};
// Indexed by record number modulo their size, so consecutive records cycle through the terminals
// and the status characters.
const QStringList kTerminals{"1", "2", "10", "255"};
const QStringList kStatuses{"I", "O", "2", "3", "15"};

// Built with a UTC time spec, so the stored time does not depend on the machine's zone.
QDateTime Utc(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// True only when the writer reports the row as newly inserted. Any other outcome makes
// StoreTrickyWorld fail.
bool StoreRecord(app::CheckinoutWriter& writer, const QString& userid, const QDateTime& time,
                 int i) {
    // For example, record 4 gets status kStatuses[4] = "15" and terminal kTerminals[0] = "1". The
    // last two fields are the same constants for every record.
    return writer.insert({userid, time, kStatuses[i % kStatuses.size()],
                          kTerminals[i % kTerminals.size()], 0, 1}) == app::InsertOutcome::Inserted;
}

// On either database.
bool StoreTrickyWorld(const app::DatabaseConnection& connection) {
    // The schema first, then the status rows, then the tricky statements, because those statements
    // need the tables to exist. Each step that fails returns false at once.
    app::PrepareSchema(connection);
    if (!app::EnsureStatusRows(connection).table ||
        !test::ExecuteAll(connection.database(), kTrickyWorld))
        return false;
    app::CheckinoutWriter insert(connection);
    // A stride through every month, day, hour, minute and second; then the edges of days.
    QDateTime time = Utc(2001, 1, 1, 0, 0, 0);
    // The step is 53 days 5 h 17 min 31 s, which is 4,598,251 s, so every record also shifts the
    // hour, minute and second. 59 steps from 2001-01-01 add about 3,140 days, ending in 2009, well
    // inside kGbkYears.
    for (int i = 0; i < kStrideRecords; ++i) {
        // i modulo 8 cycles through all eight people. Over 60 records, four of them get eight
        // records and four get seven.
        if (!StoreRecord(insert, kGbkPeople[i % kGbkPeople.size()], time, i))
            return false;
        time = time.addSecs(53 * 86400 + 5 * 3600 + 17 * 60 + 31);
    }
    // The first second of a year, a leap day's last second and the midnight after it, a time in
    // the early morning, the last second of kGbkYears, and one second after the start of 2000.
    const std::array<QDateTime, kEdgeRecords> edges{
        Utc(2024, 1, 1, 0, 0, 0),   Utc(2024, 2, 29, 23, 59, 59),  Utc(2024, 3, 1, 0, 0, 0),
        Utc(2009, 12, 31, 7, 5, 9), Utc(2029, 12, 31, 23, 59, 59), Utc(2000, 1, 1, 0, 0, 1)};
    for (int i = 0; i < kEdgeRecords; ++i) {
        // i*3 modulo 8 gives 0, 3, 6, 1, 4, 7. So the edge records belong to "1", "42", "2048",
        // the 18-digit id, "0099" and "55".
        if (!StoreRecord(insert, kGbkPeople[(i * 3) % kGbkPeople.size()], edges[i], i))
            return false;
    }
    // The only record of person 9 and the only one in 2030, so only kEveryYear includes it. Index
    // 1 gives it status "O" and terminal "2".
    return StoreRecord(insert, QStringLiteral("9"), Utc(2030, 6, 1, 12, 0, 0), 1);
}

// On SQLite a name may be stored as bytes instead of text: the bytes of the same name.
const QString kNameAsBytes = QStringLiteral("Update Userinfo set Name=X'E78E8B' where Userid='55'");

// The same rows as a view that hands over whole numbers, reals, bytes and NULLs where the
// program's own view has text, and times without their seconds (so the record of the first
// second of 2000 falls before the range).
const QStringList kTypedView{
    QStringLiteral("Drop view V_Record"),
    QStringLiteral("Create view V_Record as Select Logid, Logid*1000003 as Userid, "
                   "Logid*0.25 as Name, substr(CheckTime,1,16) as CheckTime, "
                   "9223372036854775807-Logid as Sensorid, cast(Logid as blob) as ClientName, "
                   "NULL as CheckType, -Logid*1e300 as StatusText, 1.0 as DeptName, "
                   "case when Logid%2 then 1e-7 else 100.0/3 end as Duty from Checkinout"),
};

// One export's outcome paired with what it left on disk, so the count and the content can be
// checked separately.
struct Written {
    records::ExportResult result;
    QByteArray bytes;
};

// A file that cannot be opened reads as "<missing>", which never equals real content. A workbook
// is compared through test::WorkbookParts rather than as raw archive bytes.
Written ReadBack(const records::ExportResult& result, const QString& file, ExportFormat format) {
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly))
        return {result, "<missing>"};
    return {result, format == ExportFormat::Xlsx ? test::WorkbookParts(file) : written.readAll()};
}

// The export as the program runs it, with the cursor it picks for the connection.
Written Export(const app::DatabaseConnection& connection, const records::RecordRange& range,
               const records::ExportSettings& settings, const QString& file) {
    // No cursor is named here, so ExportRecords picks one for the connection, just as the program
    // does.
    return ReadBack(records::ExportRecords(connection, range, settings, file), file,
                    settings.format);
}

// Every year where the file holds every character; without the year GBK cannot write.
records::RecordRange RangeFor(const records::ExportSettings& settings) {
    // A workbook is always Unicode.
    const bool unicode = settings.format == ExportFormat::Xlsx ||
                         settings.encoding == records::ExportEncoding::Utf8WithBom;
    // For example, a GBK CSV gets kGbkYears and 66 tricky records, while a UTF-8 CSV or any
    // workbook gets kEveryYear and 67.
    return unicode ? kEveryYear : kGbkYears;
}

// Exports through a cursor the caller built. This lets one row set the driver's reading against
// the SQLite library's reading.
Written Export(records::ExportCursor& cursor, const records::RecordRange& range,
               const records::ExportSettings& settings, const QString& file) {
    return ReadBack(records::ExportRecords(cursor, range, settings, file), file, settings.format);
}

} // namespace

// initTestCase builds both SQLite worlds once, and every data row shares them. The PostgreSQL
// connection opens on the first row that needs it and is kept for later rows.
class TestExportReaders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Both worlds get the same rows and the same bytes name. Only the typed world then has its
        // view replaced.
        for (const QString& world : {QStringLiteral("tricky"), QStringLiteral("typed")}) {
            // The tricky rows are the program folder's own database, for tavrel-cli.
            const QString file =
                world == QLatin1String("tricky")
                    ? m_dir.filePath(QString::fromLatin1(app::kDefaultDatabaseFile))
                    : m_dir.filePath(world + QStringLiteral(".db"));
            auto opened = app::OpenDatabase(QStringLiteral("sqlite:") + file, {});
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            QVERIFY(StoreTrickyWorld(*opened.connection));
            // Applied to both worlds, so every reading must cope with a name stored as bytes.
            QVERIFY(test::ExecuteAll(opened.connection->database(), {kNameAsBytes}));
            if (world == QLatin1String("typed"))
                QVERIFY(test::ExecuteAll(opened.connection->database(), kTypedView));
            // m_worlds owns the connections for the whole run, keyed "tricky" and "typed".
            m_worlds[world] = std::move(opened.connection);
        }
    }

    void sameFile_data();
    void sameFile();
    void cliWritesTheSameFile_data();
    void cliWritesTheSameFile();
    void postgresWritesWhatSqliteWrites_data();
    void postgresWritesWhatSqliteWrites();

private:
    QTemporaryDir m_dir;
    std::map<QString, std::unique_ptr<app::DatabaseConnection>> m_worlds;
    test::TestDatabases m_servers;
    std::unique_ptr<app::DatabaseConnection> m_postgres; // the tricky rows, once stored
};

// Each row names its world, then the settings in the columns test::AddExportSettingsColumns adds,
// then the record count all three exports must report.
void TestExportReaders::sameFile_data() {
    QTest::addColumn<QString>("world");
    test::AddExportSettingsColumns();
    QTest::addColumn<int>("records");

    const auto txt = ExportFormat::Text;
    const auto csv = ExportFormat::Csv;
    const auto xlsx = ExportFormat::Xlsx;
    const QString standard = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    // 67: the 66 records in the GBK range plus person 9's record in 2030.
    const int all = kGbkRecords + 1;
    // clang-format off
    QTest::newRow("csv all, GBK")                 << "tricky" << csv << 511u << standard << 6 << "Tab" << 1 << false << kGbkRecords;
    QTest::newRow("csv all, UTF-8")               << "tricky" << csv << 511u << standard << 6 << "Tab" << 1 << true << all;
    // Mask 45 is 1 + 4 + 8 + 32: id, date/time, terminal number and status.
    QTest::newRow("csv defaults, UTF-8")          << "tricky" << csv << 45u << standard << 6 << "Tab" << 1 << true << all;
    QTest::newRow("csv short date, unpadded")     << "tricky" << csv << 511u << "yyyy-m-d h:n:s" << 0 << "Tab" << 1 << true << all;
    // Widths of 20, and below 3 and 99, fall on both sides of the 18-digit id, so the readers must
    // agree for ids both longer and shorter than the width.
    QTest::newRow("csv two-digit year, wide id")  << "tricky" << csv << 511u << "yy-mm-dd hh:mm:ss" << 20 << "Tab" << 1 << false << kGbkRecords;
    QTest::newRow("csv digits only, short id")    << "tricky" << csv << 7u << "yyyymmddhhmmss" << 3 << "Tab" << 1 << false << kGbkRecords;
    QTest::newRow("csv Chinese pattern, GBK")     << "tricky" << csv << 12u << "yyyy年m月d日 hh时nn分ss秒" << 99 << "Tab" << 1 << false << kGbkRecords;
    QTest::newRow("csv names alone")              << "tricky" << csv << 2u << standard << 6 << "Tab" << 1 << true << all;
    QTest::newRow("csv time alone")               << "tricky" << csv << 4u << "hh:nn" << 6 << "Tab" << 1 << false << kGbkRecords;
    // 507 is 511 without bit 4, the date/time field.
    QTest::newRow("csv all but the time")         << "tricky" << csv << 507u << standard << 6 << "Tab" << 1 << true << all;
    QTest::newRow("txt defaults, GBK")            << "tricky" << txt << 45u << standard << 6 << "Tab" << 1 << false << kGbkRecords;
    QTest::newRow("txt all, semicolons, UTF-8")   << "tricky" << txt << 511u << "yy-m-d h:nn" << 9 << ";" << 3 << true << all;
    QTest::newRow("txt all, joined")              << "tricky" << txt << 511u << "yyyymmddhhmmss" << 0 << "-" << 0 << false << kGbkRecords;
    // Workbook rows expect every record even when the encoding flag is off, because RangeFor
    // treats any workbook as Unicode.
    QTest::newRow("xlsx all")                     << "tricky" << xlsx << 511u << standard << 6 << "Tab" << 1 << false << all;
    QTest::newRow("xlsx times as text")           << "tricky" << xlsx << 511u << "mm:ss" << 0 << "Tab" << 1 << false << all;
    // The typed world expects one record fewer than the tricky world over the same range: 66
    // rather than 67, and below 65 rather than 66.
    QTest::newRow("csv typed values, UTF-8")      << "typed" << csv << 511u << standard << 6 << "Tab" << 1 << true << all - 1;
    QTest::newRow("txt typed values, GBK")        << "typed" << txt << 511u << "yyyy-m-d h:n:s" << 30 << "Space" << 1 << false << kGbkRecords - 1;
    // clang-format on
}

void TestExportReaders::sameFile() {
    QFETCH(QString, world);
    QFETCH(int, records);
    const records::ExportSettings settings = test::ExportSettingsOfRow();
    if (settings.format == ExportFormat::Xlsx &&
        QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    // The range follows the file's encoding, so a GBK row leaves out person 9's record rather than
    // meeting a name it cannot write.
    const records::RecordRange range = RangeFor(settings);
    const app::DatabaseConnection& connection = *m_worlds.at(world);
    // SqliteExportCursor reads through the raw SQLite handle under the Qt connection. The row
    // stops here if no handle comes back.
    sqlite3* handle = app::SqliteHandle(connection.database());
    QVERIFY(handle);
    // The data tag keeps each row's files apart, and the prefixes "driver ", "sqlite " and "chosen
    // " keep a row's three exports apart.
    const QString name =
        QString::fromLatin1(QTest::currentDataTag()) + records::ExportExtension(settings.format);

    // The Qt driver's reading is the reference the other two must match byte for byte.
    records::DriverExportCursor driverCursor(connection, settings.fieldMask);
    const Written reference =
        Export(driverCursor, range, settings, m_dir.filePath(QStringLiteral("driver ") + name));
    records::SqliteExportCursor sqliteCursor(handle, settings.fieldMask);
    const Written read =
        Export(sqliteCursor, range, settings, m_dir.filePath(QStringLiteral("sqlite ") + name));
    // And the cursor an export picks by itself on SQLite.
    const QString chosenFile = m_dir.filePath(QStringLiteral("chosen ") + name);
    // This one names no cursor, so it checks the cursor ExportRecords picks on SQLite, not only
    // the one built above.
    const Written chosen = ReadBack(records::ExportRecords(connection, range, settings, chosenFile),
                                    chosenFile, settings.format);

    QVERIFY2(reference.result.ok, qPrintable(reference.result.error));
    QCOMPARE(reference.result.records, records);
    // The reference must be longer than one byte per record. This keeps the byte comparison from
    // passing on two empty or truncated files.
    QVERIFY(reference.bytes.size() > records);
    // Both the explicit SQLite cursor and the chosen one must succeed, report the same count, and
    // produce the reference's exact bytes.
    for (const Written* other : {&read, &chosen}) {
        QVERIFY2(other->result.ok, qPrintable(other->result.error));
        QCOMPARE(other->result.records, records);
        QCOMPARE(other->bytes, reference.bytes);
    }
}

// No workbook rows, because the command line is passed only csv or txt as its format.
void TestExportReaders::cliWritesTheSameFile_data() {
    test::AddExportSettingsColumns();
    const QString standard = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    // clang-format off
    QTest::newRow("csv all, UTF-8")       << ExportFormat::Csv << 511u << standard << 6 << "Tab" << 1 << true;
    QTest::newRow("csv defaults, GBK")    << ExportFormat::Csv << 45u << "yy-m-d h:nn" << 12 << "Tab" << 1 << false;
    QTest::newRow("txt all, GBK, commas") << ExportFormat::Text << 511u << "yyyymmddhhmmss" << 0 << "," << 2 << false;
    // clang-format on
}

// tavrel-cli in the program folder whose own database holds the tricky rows.
void TestExportReaders::cliWritesTheSameFile() {
    const records::ExportSettings settings = test::ExportSettingsOfRow();
    const bool utf8 = settings.encoding == records::ExportEncoding::Utf8WithBom;
    // --from and --to carry the dates RangeFor picks, in ISO form, so the reference export below
    // covers the same records.
    const records::RecordRange range = RangeFor(settings);
    const QString format =
        settings.format == ExportFormat::Csv ? QStringLiteral("csv") : QStringLiteral("txt");
    const QString file =
        m_dir.filePath(QStringLiteral("cli ") + QTest::currentDataTag() + u'.' + format);
    // --home points the command line at m_dir, where initTestCase stored the tricky world under
    // the program's default database name.
    QStringList arguments{QStringLiteral("--home"),
                          m_dir.path(),
                          QStringLiteral("export"),
                          QStringLiteral("--from"),
                          range.from.toString(Qt::ISODate),
                          QStringLiteral("--to"),
                          range.to.toString(Qt::ISODate),
                          QStringLiteral("--format"),
                          format,
                          QStringLiteral("--fields"),
                          QString::number(settings.fieldMask),
                          QStringLiteral("--date-format"),
                          settings.datePattern,
                          QStringLiteral("--id-width"),
                          QString::number(settings.idWidth),
                          QStringLiteral("--encoding"),
                          utf8 ? QStringLiteral("utf8") : QStringLiteral("gbk"),
                          QStringLiteral("--output"),
                          file};
    // Separator options are passed only for text files. A CSV file uses commas whatever the
    // separator, as the writer tests show.
    if (settings.format == ExportFormat::Text) {
        arguments << QStringLiteral("--separator") << QString(settings.separator)
                  << QStringLiteral("--separator-count")
                  << QString::number(settings.separatorCount);
    }
    QProcess cli;
    // A null standard input keeps the process from waiting on input the test never sends.
    cli.setStandardInputFile(QProcess::nullDevice());
    // TAVREL_CLI_PATH is a macro that expands to a string literal.
    cli.start(QStringLiteral(TAVREL_CLI_PATH), arguments);
    // Waits at most sixty seconds. On a non-zero exit the process's standard error becomes the
    // failure message.
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

    // The reference reads the same tricky database through the driver and is written beside the
    // command line's file with a .driver suffix.
    records::DriverExportCursor driverCursor(*m_worlds.at(QStringLiteral("tricky")),
                                             settings.fieldMask);
    const Written reference =
        Export(driverCursor, range, settings, file + QStringLiteral(".driver"));
    QVERIFY2(reference.result.ok, qPrintable(reference.result.error));
    // 67 records with UTF-8 and 66 with GBK, following RangeFor.
    QCOMPARE(reference.result.records, utf8 ? kGbkRecords + 1 : kGbkRecords);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The command line's file is read raw, which works because only text and CSV files are
    // compared here.
    QCOMPARE(written.readAll(), reference.bytes);
}

void TestExportReaders::postgresWritesWhatSqliteWrites_data() {
    test::AddExportSettingsColumns();
    QTest::addColumn<int>("records");
    const QString standard = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    // The rows mix code pages, patterns, joined fields and a workbook, so the comparison covers
    // each writer.
    const int all = kGbkRecords + 1;
    // clang-format off
    QTest::newRow("csv all, UTF-8")    << ExportFormat::Csv << 511u << standard << 6 << "Tab" << 1 << true << all;
    QTest::newRow("csv all, GBK")      << ExportFormat::Csv << 511u << "yy-m-d h:n:s" << 20 << "Tab" << 1 << false << kGbkRecords;
    QTest::newRow("txt all, joined")   << ExportFormat::Text << 511u << "yyyymmddhhmmss" << 0 << "-" << 0 << false << kGbkRecords;
    QTest::newRow("xlsx all")          << ExportFormat::Xlsx << 511u << standard << 6 << "Tab" << 1 << false << all;
    // clang-format on
}

// PostgreSQL keeps the driver's reading; the same rows stored there give the file SQLite
// gives.
void TestExportReaders::postgresWritesWhatSqliteWrites() {
    QFETCH(int, records);
    const records::ExportSettings settings = test::ExportSettingsOfRow();
    if (settings.format == ExportFormat::Xlsx &&
        QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    TAVREL_REQUIRE_DIALECT(m_servers, app::SqlDialect::PostgreSql);
    // The rows are stored on the first row that reaches here. Later rows reuse them, so each
    // insert runs only once.
    if (!m_postgres) {
        QString error;
        m_postgres = m_servers.openEmpty(app::SqlDialect::PostgreSql, &error);
        QVERIFY2(m_postgres, qPrintable(error));
        QVERIFY(StoreTrickyWorld(*m_postgres));
    }
    const QString name =
        QString::fromLatin1(QTest::currentDataTag()) + records::ExportExtension(settings.format);
    const records::RecordRange range = RangeFor(settings);
    // The SQLite side lets the export pick its own cursor over the tricky world.
    const Written onSqlite = Export(*m_worlds.at(QStringLiteral("tricky")), range, settings,
                                    m_dir.filePath(QStringLiteral("sqlite side ") + name));
    const Written onPostgres =
        Export(*m_postgres, range, settings, m_dir.filePath(QStringLiteral("postgres ") + name));
    QVERIFY2(onPostgres.result.ok, qPrintable(onPostgres.result.error));
    QCOMPARE(onPostgres.result.records, records);
    // Both counts are checked against the row, so a disagreement about which records fall in the
    // range shows up before the bytes are compared.
    QCOMPARE(onSqlite.result.records, records);
    QCOMPARE(onPostgres.bytes, onSqlite.bytes);
}

QTEST_GUILESS_MAIN(TestExportReaders)
#include "test_export_readers.moc"
