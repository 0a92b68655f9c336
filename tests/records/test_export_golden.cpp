// Whole export files compared byte for byte with the files an earlier, plainly written version
// of the writers produced for the same stored records and the same settings, so that work on
// the writers' speed cannot change a single byte users get (for a workbook: its sheet and
// styles, since the package also holds the time it was made). The records are chosen to reach
// every branch of the formatting: one- and two-digit date parts, midnight and the last second
// of a day, leap days, personnel numbers of every length, and values a CSV file must quote.
#include "ExportSettingsRow.h"
#include "RecordFixture.h"
#include "WorkbookParts.h"
#include "app/DatabaseConnection.h"
#include "records/RecordExport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrel;
using records::ExportFormat;

namespace {

// The range spans 2000 to 2099, so every stored record, including the 2099-12-31 edge, falls
// inside it.
const records::RecordRange kEverything{QDate(2000, 1, 1), QDate(2099, 12, 31)};
// Number of strided times. Four edge times are added after them, so each export must report 244
// records.
constexpr int kRecords = 240;

// People: numbers of one to eight digits, names and duties with commas, quotes, tabs and line
// breaks, departments and terminals with Chinese names.
const QStringList kWorld{
    QStringLiteral("Insert into Dept(Deptid,DeptName,SupDeptid) values(1,'Sales',0)"),
    QStringLiteral("Insert into Dept(Deptid,DeptName,SupDeptid) values(2,'生产部',0)"),
    QStringLiteral("Insert into Dept(Deptid,DeptName,SupDeptid) values(3,'R&D, \"Lab\"',0)"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) values('1','张三',1,'Clerk')"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                   "values('123','Li, \"Wei\"',2,'Line\nlead')"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                   "values('7','O''Brien\tTab',3,'')"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                   "values('12345678','',1,'a\r\nb')"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                   "values('99999999','王小明（二）',2,'x;y')"),
    QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                   "values('2048','Ann-Marie',3,'组长')"),
    QStringLiteral("Insert into FingerClient(Clientid,ClientName,ClientNumber) "
                   "values('1001','Front door','1')"),
    QStringLiteral("Insert into FingerClient(Clientid,ClientName,ClientNumber) "
                   "values('1002','后门','2')"),
    QStringLiteral("Insert into FingerClient(Clientid,ClientName,ClientNumber) "
                   "values('1010','Gate, east','10')"),
    QStringLiteral("Update Status set StatusText='上班' where StatusChar='I'"),
    QStringLiteral("Update Status set StatusText='Out, \"late\"' where StatusChar='O'"),
};
// Six people, three terminals and four statuses. The records cycle through them by index, using
// i%6, i%3 and i%4.
const QStringList kPeople{"1", "123", "7", "12345678", "99999999", "2048"};
const QStringList kTerminals{"1", "2", "10"};
const QStringList kStatuses{"I", "O", "2", "15"};

// The times: a stride that walks through every month, day, hour, minute and second, and the
// edges of days and years.
std::vector<QDateTime> RecordTimes() {
    std::vector<QDateTime> times;
    // The strided times start at midnight UTC on 2000-01-01.
    QDateTime time(QDate(2000, 1, 1), QTime(0, 0, 0), Qt::UTC);
    for (int i = 0; i < kRecords; ++i) {
        times.push_back(time);
        // Each step adds 263233 seconds: 3 days, 1 hour, 7 minutes and 13 seconds. The hour
        // therefore moves by 1, the minute by 7 and the second by 13 each time, and 239 steps span
        // about 728 days.
        time = time.addSecs(3 * 86400 + 3600 + 7 * 60 + 13);
    }
    // These edges are the last second of the leap day 2024-02-29, the midnight after it, a midday
    // second, and the final second of the export range.
    for (const QDateTime& edge : {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC),
                                  QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0), Qt::UTC),
                                  QDateTime(QDate(2009, 12, 31), QTime(12, 0, 1), Qt::UTC),
                                  QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59), Qt::UTC)})
        times.push_back(edge);
    return times;
}

// Fills a new database: the schema, the status rows, every status named after its number, kWorld,
// and then 244 records. It returns false on the first failing step.
bool StoreWorld(const app::DatabaseConnection& connection) {
    app::PrepareSchema(connection);
    // The golden files were written with the statuses named by their numbers; a new
    // database's default names would change every file's bytes.
    if (!app::EnsureStatusRows(connection).table ||
        !test::ExecuteAll(connection.database(),
                          QStringList{QStringLiteral("UPDATE Status SET StatusText = "
                                                     "CAST(Statusid AS varchar(50))")} +
                              kWorld))
        return false;
    // One writer inserts every record through the same connection.
    app::CheckinoutWriter writer(connection);
    const std::vector<QDateTime> times = RecordTimes();
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Person, status and terminal repeat with periods 6, 4 and 3, so each record's fields
        // follow from its index. For example, record 7 gets person "123", status "2" and terminal
        // "2".
        const app::AttendanceRow row{
            kPeople[qsizetype(i % 6)],    times[i],   kStatuses[qsizetype(i % 4)],
            kTerminals[qsizetype(i % 3)], int(i % 5), 1};
        // Any outcome other than Inserted stops filling the database, and initTestCase then fails.
        if (writer.insert(row) != app::InsertOutcome::Inserted)
            return false;
    }
    return true;
}

} // namespace

class TestExportGolden : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // To look at the files after a mismatch.
        if (qEnvironmentVariableIsSet("TAVREL_KEEP_EXPORTS"))
            m_dir.setAutoRemove(false);
        // The database file sits in the temporary folder, next to the export files, so it is
        // removed together with them.
        auto opened =
            app::OpenDatabase(QStringLiteral("sqlite:") + m_dir.filePath("golden.db"), {});
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        // The connection is kept as a member, so every sameBytes row exports from the same stored
        // records.
        m_database = std::move(opened.connection);
        QVERIFY(StoreWorld(*m_database));
    }

    void sameBytes_data();
    void sameBytes();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<app::DatabaseConnection> m_database;
};

void TestExportGolden::sameBytes_data() {
    // The settings values in each row below follow the order of these shared columns. Separators
    // are given both as characters and as the names Tab and Space.
    test::AddExportSettingsColumns();
    // The golden file's size and SHA-256, "size:digest".
    QTest::addColumn<QByteArray>("golden");

    // The format aliases keep the row lines short.
    const auto txt = ExportFormat::Text;
    const auto csv = ExportFormat::Csv;
    const auto xlsx = ExportFormat::Xlsx;
    const QString standard = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    QTest::newRow("txt defaults")
        << txt << 45u << standard << 6 << "\t" << 1 << false
        << QByteArray("7950:15243e9e933bbc342674faac590af35b4724b02ccc4a46a05a33993377a103f6");
    QTest::newRow("txt all, short date, comma")
        << txt << 511u << "yyyy-m-d hh:mm:ss" << 0 << "," << 1 << false
        << QByteArray("16065:80131a6d74920a00548be39b92990a57682886f7d73b372d0699ff1a41f19a93");
    QTest::newRow("txt all, two-digit year, three semicolons")
        << txt << 511u << "yy-mm-dd hh:mm:ss" << 9 << ";" << 3 << false
        << QByteArray("20918:7f69884c38a1f4d396d17b243c2f3349f3cab3270ac018a84a429946e2f6565a");
    QTest::newRow("txt all, digits only, joined")
        << txt << 511u << "yyyymmddhhmmss" << 20 << "-" << 0 << false
        << QByteArray("15343:88edf12aad51369dfef5c85adab883f14f71e107e5cda5933cfa4849074cc470");
    QTest::newRow("txt one-letter forms")
        << txt << 5u << "d.m.yy h:n:s" << 1 << "_" << 9 << false
        << QByteArray("6633:061470681d46967d53de807c20af33835728ad9b0fb0922ccc0606793afb11b7");
    QTest::newRow("txt names and places")
        << txt << 466u << standard << 12 << "/" << 2 << false
        << QByteArray("10040:d017b827a0981c694ffd3146c86b0f19437479edb8a7fec11359e5fc24815524");
    QTest::newRow("txt slash and minute across text")
        << txt << 4u << "yyyy/mm/dd hh - mm" << 6 << "Space" << 1 << false
        << QByteArray("4880:fd149a960a021f85cd1c3dbc2f97143589249133235b2e80830648fc9b27db01");
    QTest::newRow("txt Chinese pattern")
        << txt << 12u << "yyyy年m月d日 hh时nn分ss秒" << 99 << "\t" << 2 << false
        << QByteArray("7635:95c76a3a23f3af47661a747edf7708cd40a888d7ba816f0d3027b7eea97d6994");
    QTest::newRow("txt empty pattern")
        << txt << 5u << "" << 6 << "\t" << 1 << false
        << QByteArray("2196:f4ddcf5bfdd433bc2abbddde35b249cfbabb5072cbd175ecd698130fd9cfe568");
    QTest::newRow("txt long runs")
        << txt << 4u << "yyyyy mmm ddd hhh nnn sss y m" << 6 << "\t" << 1 << false
        << QByteArray("8404:b8658f26b0599cd9e62664c16fc510334d941bdd9c8b4adfcd342158ce6faa54");
    QTest::newRow("csv defaults")
        << csv << 45u << standard << 6 << "\t" << 1 << false
        << QByteArray("7978:5cbe8a29873d03645aef5414f3680dadfdacf27ea259498a870fc2b026c88027");
    QTest::newRow("csv all")
        << csv << 511u << standard << 6 << "\t" << 1 << false
        << QByteArray("17889:8e39d3ee01f91b55909c7f85a958e55e595a167d1933c697dcf352764ee603aa");
    QTest::newRow("csv all, short date, unpadded")
        << csv << 511u << "yyyy-m-d hh:mm:ss" << 0 << "\t" << 1 << false
        << QByteArray("17184:45a7c54871b2959101fdc1a3cb34bd1ea4dad311433b76341cb312b08be69b6f");
    QTest::newRow("csv minute then month")
        << csv << 6u << "hh:nn mm" << 6 << "\t" << 1 << false
        << QByteArray("4688:b3423ff11ca9d2c028a6783a1218211fc66589931470fae7952c261b0ff91806");
    QTest::newRow("csv quoting")
        << csv << 258u << standard << 6 << "\t" << 1 << false
        << QByteArray("3913:6fc05be45bf011d9089d86e6285eb288ddcaa751d9161f468e20ce9af73b89e5");
    QTest::newRow("csv wide number")
        << csv << 1u << standard << 20 << "\t" << 1 << false
        << QByteArray("3703:a440c8c13720e31bc9194e6e54f78e410c89a5df029521aa018b3e2bc2a68b6e");
    QTest::newRow("csv all, UTF-8")
        << csv << 511u << standard << 6 << "\t" << 1 << true
        << QByteArray("18843:b5c305624ce7a4794df81c785043c504d9cd6bd3872e2269ce170e927aa8d28b");
    QTest::newRow("txt all, UTF-8")
        << txt << 511u << "yy-m-d h:nn" << 3 << "Tab" << 1 << true
        << QByteArray("15389:0b5168e3e3be583af7885c10406fa8627f5214abdf38deb370d6ac416c3127dd");
    // Hashes on xlsx rows cover only the parts test::WorkbookParts extracts, not the whole package
    // file.
    QTest::newRow("xlsx defaults")
        << xlsx << 45u << standard << 6 << "\t" << 1 << false
        << QByteArray("47142:5a4f5d21f5bfbe365d4eb2b462257ed0e2c277a7371b79613d3b7e5d133a2309");
    QTest::newRow("xlsx all, Chinese pattern")
        << xlsx << 511u << "yyyy年m月d日 hh时nn分" << 0 << "\t" << 1 << false
        << QByteArray("107971:ff8af6e2f22fb80dd6dfe310722cdffadc9de8bf9c45720e2e7045ff4c35707d");
    QTest::newRow("xlsx times as text")
        << xlsx << 511u << "mm:ss" << 9 << "\t" << 1 << false
        << QByteArray("110213:c8651f2207b607a1e12cc9654973c8af5a9921a86a9805b23ce22c5248cd50c6");
}

void TestExportGolden::sameBytes() {
    // The settings are built from the current row's columns. The format and encoding are read from
    // them below.
    const records::ExportSettings settings = test::ExportSettingsOfRow();
    const ExportFormat format = settings.format;
    const bool utf8 = settings.encoding == records::ExportEncoding::Utf8WithBom;
    // The xlsx rows are skipped where no unzip executable can be found.
    if (format == ExportFormat::Xlsx &&
        QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    QFETCH(QByteArray, golden);
    // Each row writes its own file, named after its data tag with the format's extension, so files
    // kept after a mismatch do not overwrite each other.
    const QString file = m_dir.filePath(
        QStringLiteral("golden-%1%2")
            .arg(QString::fromLatin1(QTest::currentDataTag()), records::ExportExtension(format)));
    const records::ExportResult result =
        records::ExportRecords(*m_database, kEverything, settings, file);
    QVERIFY2(result.ok, qPrintable(result.error));
    // 240 strided times plus the 4 edges, all inside kEverything.
    QCOMPARE(result.records, kRecords + 4);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // For xlsx only the parts WorkbookParts returns are hashed; text and CSV files are hashed
    // whole.
    QByteArray bytes = format == ExportFormat::Xlsx ? test::WorkbookParts(file) : written.readAll();
    // The golden UTF-8 files were made before these files began with a byte-order mark.
    if (utf8) {
        // A UTF-8 export must begin with the three-byte mark EF BB BF. It is removed before
        // hashing, so the size and digest cover only the content.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        bytes.remove(0, 3);
    }
    // Builds "size:digest", the byte count in decimal and the lower-case hex SHA-256, in the same
    // form as the row's golden value.
    QCOMPARE(QByteArray::number(bytes.size()) + ':' +
                 QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
             golden);
}

QTEST_GUILESS_MAIN(TestExportGolden)
#include "test_export_golden.moc"
