// Person import with cards, the way `tavrel-cli person import` does it: a CSV file of new
// persons with distinct cards read and imported into a fresh program folder (its default SQLite
// database), for files of growing size. Time per row of the largest file against the smallest
// tells whether the import stays linear (~1). Against a bare prepared insert of the same rows
// into Userinfo in one transaction, in a fresh folder of its own, measured in the same run.
#include "app/DatabaseConnection.h"
#include "app/DatabaseStart.h"
#include "app/DatabaseTransaction.h"
#include "app/ProgramFolder.h"
#include "app/SystemSettings.h"
#include "personnel/PersonImport.h"
#include "records/ExportEncodingSetting.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>

using namespace tavrel;

namespace {

// Sizes run in ascending order; the loop in main stops at the first size above --max-rows, and the
// first size measured sets the per-row baseline that the last one is compared against.
constexpr int kSizes[] = {10000, 20000, 50000, 100000};
constexpr int kFirstNumber = 1;
constexpr qint64 kFirstCard = 3000000;

// A row's number, name and card come from its index alone, so the CSV file and the bare insert
// store identical rows; row 4, for example, is "5", "Person 4", "3000004", and both number and
// card stay distinct because each grows by one per row.
QString numberOf(int row) {
    return QString::number(kFirstNumber + row);
}
QString nameOf(int row) {
    return QStringLiteral("Person %1").arg(row);
}
QString cardOf(int row) {
    return QString::number(kFirstCard + row);
}

// Builds the whole file in memory with CRLF line ends and reports success only when the single
// write took every byte.
bool WriteCsv(const QString& fileName, int rows) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = "number,name,card\r\n";
    for (int row = 0; row < rows; ++row)
        bytes += (QStringList{numberOf(row), nameOf(row), cardOf(row)}.join(u',') +
                  QStringLiteral("\r\n"))
                     .toUtf8();
    return file.write(bytes) == bytes.size();
}

// A program folder of its own with the database as the programs start it.
struct Folder {
    QString path;
    std::unique_ptr<app::DatabaseConnection> db;
};

// Each measured run gets a subfolder of its own, so the import and the bare insert never see each
// other's rows; mkdir returns false, and so does this, when the name already exists.
std::optional<Folder> FreshFolder(const QTemporaryDir& dir, const QString& name, QTextStream& out) {
    Folder folder;
    if (!QDir(dir.path()).mkdir(name)) {
        out << "cannot make the folder " << name << "\n";
        return std::nullopt;
    }
    folder.path = app::ResolveProgramFolder(dir.filePath(name));
    auto opened = app::OpenDatabase(app::LoadSystemSettings(folder.path).DBConnection, folder.path);
    if (!opened.ok()) {
        out << "cannot open the database: " << opened.error << "\n";
        return std::nullopt;
    }
    folder.db = std::move(opened.connection);
    // The database is started here, before any clock runs, so preparing it is not part of the
    // measured time.
    app::StartDatabase(*folder.db);
    return folder;
}

// Returns -1 when the query fails, which no row count equals, so Timed treats it as a failure.
int PersonCount(const app::DatabaseConnection& db) {
    QSqlQuery count(db.database());
    if (!count.exec(QStringLiteral("SELECT count(*) FROM Userinfo")) || !count.next())
        return -1;
    return count.value(0).toInt();
}

// One prepared statement rebound for every row inside a single transaction, with Deptid fixed at
// 1: the cheapest way to store the same rows.
bool BareInsert(const app::DatabaseConnection& db, int rows) {
    app::DatabaseTransaction transaction(db.database());
    QSqlQuery insert(db.database());
    if (!insert.prepare(QStringLiteral(
            "INSERT INTO Userinfo (Userid, Name, Cardnum, Deptid) VALUES (?, ?, ?, 1)")))
        return false;
    for (int row = 0; row < rows; ++row) {
        insert.addBindValue(numberOf(row));
        insert.addBindValue(nameOf(row));
        insert.addBindValue(cardOf(row));
        if (!insert.exec())
            return false;
    }
    return transaction.commit();
}

// Reads the file with the folder's export encoding and imports with default options; it succeeds
// only if every row was counted as an addition, so a row taken as a duplicate or an update fails
// the run.
bool Import(const Folder& folder, const QString& fileName, int rows, QTextStream& out) {
    const auto report = personnel::ImportPersons(
        *folder.db, personnel::ReadPersonTable(fileName, records::LoadExportEncoding(folder.path)),
        {});
    if (!report.ok() || !report.stored) {
        out << "the import failed: " << report.error << report.databaseError << "\n";
        return false;
    }
    if (report.count(personnel::ImportAction::Add) != rows) {
        out << "the import added " << report.count(personnel::ImportAction::Add) << " of " << rows
            << " rows\n";
        return false;
    }
    return true;
}

// Seconds of one run, the persons counted afterwards; nothing when it failed.
std::optional<double> Timed(const Folder& folder, int rows, const std::function<bool()>& run,
                            QTextStream& out) {
    // Only run() is timed; the count of stored persons afterwards falls outside the measured
    // seconds.
    QElapsedTimer clock;
    clock.start();
    if (!run())
        return std::nullopt;
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (const int stored = PersonCount(*folder.db); stored != rows) {
        out << stored << " persons stored, " << rows << " expected\n";
        return std::nullopt;
    }
    return seconds;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tavrel.db.info=false"));
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.addHelpOption();
    // The default is the largest size, so without the option every file is measured.
    const QCommandLineOption maxRowsOption(
        QStringLiteral("max-rows"), QStringLiteral("Skip the files larger than N rows."),
        QStringLiteral("N"), QString::number(kSizes[std::size(kSizes) - 1]));
    parser.addOption(maxRowsOption);
    parser.process(app);
    bool numeric = false;
    const int maxRows = parser.value(maxRowsOption).toInt(&numeric);
    // A limit below the smallest size would measure nothing and leave both per-row times at zero,
    // making the final ratio 0/0.
    if (!numeric || maxRows < kSizes[0]) {
        out << "--max-rows takes a whole number, " << kSizes[0] << " or more\n";
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    out << "rows      import s   rows/s    bare insert s  import / bare\n";
    double firstPerRow = 0;
    double lastPerRow = 0;
    for (const int rows : kSizes) {
        if (rows > maxRows)
            break;
        const QString fileName = dir.filePath(QStringLiteral("persons%1.csv").arg(rows));
        if (!WriteCsv(fileName, rows)) {
            out << "cannot write " << fileName << "\n";
            return 1;
        }
        // The bare insert and the import each get a fresh folder per size, so earlier sizes never
        // add rows to the count.
        const auto bareFolder = FreshFolder(dir, QStringLiteral("bare%1").arg(rows), out);
        const auto importFolder = FreshFolder(dir, QStringLiteral("import%1").arg(rows), out);
        if (!bareFolder || !importFolder)
            return 1;
        const auto bare = Timed(
            *bareFolder, rows, [&] { return BareInsert(*bareFolder->db, rows); }, out);
        const auto imported = Timed(
            *importFolder, rows, [&] { return Import(*importFolder, fileName, rows, out); }, out);
        if (!bare || !imported)
            return 1;
        // Seconds per imported row: 10,000 rows in 2 s give 0.0002, and 100,000 rows in 25 s give
        // 0.00025, for a final ratio of 1.25.
        lastPerRow = *imported / rows;
        if (firstPerRow == 0)
            firstPerRow = lastPerRow;
        // Column widths match the header printed before the loop.
        out << qSetFieldWidth(8) << Qt::left << rows << qSetFieldWidth(0) << "  "
            << QString::number(*imported, 'f', 2).leftJustified(9) << "  "
            << QString::number(qRound(rows / *imported)).leftJustified(8) << "  "
            << QString::number(*bare, 'f', 3).leftJustified(13) << "  "
            << QString::number(*imported / *bare, 'f', 1) << "\n";
        // Flushed per size so that each row appears as soon as it is measured, before the larger
        // files take their time.
        out.flush();
    }
    out << "time per row, largest / smallest file: "
        << QString::number(lastPerRow / firstPerRow, 'f', 2) << " (linear: ~1)\n";
    return 0;
}
