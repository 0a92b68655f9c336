// Exporting 1,000,000 stored records to CSV, all nine fields: records per second, against the
// sqlite3 command-line program writing the same rows of the same view as CSV in the same run,
// and the peak memory of the exporting process, against its peak before the export began.
// The export runs in a child process of its own so that filling the database does not count.
// "--database FILE" keeps the filled database in FILE and reuses it on the next run, for
// repeated runs and for profiling the child ("--export-child DATABASE OUTPUT").
#include "BenchProcess.h"
#include "RecordBenchData.h"
#include "records/ExportFields.h"
#include "records/RecordExport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <sys/resource.h>

using namespace tavrel;

namespace {

constexpr int kRepetitions = 3;
const QString kChildOption = QStringLiteral("--export-child");
const records::RecordRange kEverything{QDate(2024, 1, 1), QDate(2025, 12, 31)};
const QString kBaselineSql = QStringLiteral(
    "Select Userid,Name,CheckTime,Sensorid,ClientName,CheckType,StatusText,DeptName,Duty "
    "from V_Record Where CheckTime>='2024-01-01 00:00:00' and CheckTime<='2026-01-01 00:00:00' "
    "order by CheckTime,Logid;");

// In the child: export, then print records, peak memory before and after.
int ExportChild(const QString& database, const QString& file) {
    auto opened = app::OpenDatabase(QStringLiteral("sqlite:") + database, {});
    if (!opened.ok())
        return 1;
    const qint64 before = bench::PeakMemoryKiB();
    records::ExportSettings settings;
    settings.format = records::ExportFormat::Csv;
    settings.fieldMask = records::kAllExportFields;
    const records::ExportResult result =
        records::ExportRecords(*opened.connection, kEverything, settings, file);
    if (!result.ok)
        return 1;
    QTextStream(stdout) << result.records << " " << before << " " << bench::PeakMemoryKiB() << "\n";
    return 0;
}

// User and system time of the children waited for so far.
double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) {
        return double(time.tv_sec) + double(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tavrel.db.info=false\n"
                                                    "tavrel.export.info=false"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == kChildOption)
        return ExportChild(arguments[2], arguments[3]);

    QTextStream out(stdout);
    QTemporaryDir dir;
    const qsizetype databaseOption = arguments.indexOf(QStringLiteral("--database"));
    const QString database = databaseOption > 0 && databaseOption + 1 < arguments.size()
                                 ? arguments[databaseOption + 1]
                                 : dir.filePath(QStringLiteral("records.db"));
    if (QFileInfo::exists(database)) {
        out << "reusing " << database << "\n";
    } else {
        auto opened = app::OpenDatabase(QStringLiteral("sqlite:") + database, {});
        if (!opened.ok())
            return 1;
        QElapsedTimer clock;
        clock.start();
        if (!bench::FillRecords(*opened.connection, bench::kRecords)) {
            out << "filling the database failed\n";
            return 1;
        }
        out << "fill, one transaction:         "
            << qRound(bench::kRecords / (double(clock.nsecsElapsed()) / 1e9)) << " rows/s\n";
    }

    const QString sqlite3 = bench::Sqlite3Program();
    if (sqlite3.isEmpty())
        out << "sqlite3 is not installed: no baseline\n";
    // The export and the baseline take turns, so that a machine busy with other work slows
    // both alike; the processor time each child used is measured too, which such work
    // hardly touches.
    std::vector<double> exportSeconds, exportCpu, baselineSeconds, baselineCpu;
    qint64 records = 0;
    qint64 peakBefore = 0;
    qint64 peakAfter = 0;
    const QString csv = dir.filePath(QStringLiteral("export.csv"));
    for (int i = 0; i < kRepetitions; ++i) {
        double cpu = ChildrenCpuSeconds();
        const bench::ChildRun run =
            bench::RunTimed(QCoreApplication::applicationFilePath(), {kChildOption, database, csv});
        exportCpu.push_back(ChildrenCpuSeconds() - cpu);
        const QList<QByteArray> fields = run.output.trimmed().split(' ');
        if (!run.ok || fields.size() != 3) {
            out << "the export failed\n";
            return 1;
        }
        exportSeconds.push_back(run.seconds);
        records = fields[0].toLongLong();
        peakBefore = fields[1].toLongLong();
        peakAfter = std::max(peakAfter, fields[2].toLongLong());
        if (sqlite3.isEmpty())
            continue;
        cpu = ChildrenCpuSeconds();
        const bench::ChildRun baseline =
            bench::RunTimed(sqlite3, {QStringLiteral("-csv"), database, kBaselineSql},
                            dir.filePath(QStringLiteral("baseline.csv")));
        baselineCpu.push_back(ChildrenCpuSeconds() - cpu);
        if (!baseline.ok) {
            out << "sqlite3 failed\n";
            return 1;
        }
        baselineSeconds.push_back(baseline.seconds);
    }
    const double exportRate = double(records) / bench::Median(exportSeconds);
    out << "records exported:              " << records << " (median of " << kRepetitions
        << " runs, file " << QFileInfo(csv).size() / (1024 * 1024) << " MiB)\n";
    out << "export to CSV:                 " << qRound(exportRate) << " records/s ("
        << bench::Median(exportCpu) << " s processor time)\n";
    out << "peak memory before export:     " << peakBefore / 1024 << " MiB\n";
    out << "peak memory after export:      " << peakAfter / 1024 << " MiB\n";
    if (sqlite3.isEmpty())
        return records == bench::kRecords ? 0 : 1;
    const double baselineRate = double(bench::kRecords) / bench::Median(baselineSeconds);
    out << "sqlite3 -csv, same rows:       " << qRound(baselineRate) << " records/s ("
        << bench::Median(baselineCpu) << " s processor time)\n";
    out << "ratio export / sqlite3:        " << exportRate / baselineRate << "\n";
    out << "same, in processor time:       "
        << bench::Median(baselineCpu) / bench::Median(exportCpu) << "\n";
    return records == bench::kRecords ? 0 : 1;
}
