/*
 * Keeps one process-wide table of fixed-width fingerprint features and a parallel list of
 * personnel numbers, so that one scanner call can match a new feature against every enrolled one.
 * load fills the table from the template files, append adds a newly enrolled feature, and owner
 * asks the scanner for the index of a match and maps that index back to a number. One mutex guards
 * all shared state. load reads the files without holding it and merges only at the end.
 */
#include "TemplateCache.h"

#include "EnrolmentLogging.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace tavrel::enrolment {

namespace {

// A well-formed template file is 360 bytes and grows by one byte per escaped byte.
constexpr qint64 kLargestTemplateFile = 512;

// A "_0.qorv" or "_1.qorv" suffix is stripped in any case, so "1234_1.QORV" gives "1234". Any
// other name is cut at its first dot, so "1234.qorv" gives "1234".
QString NumberOfFile(const QString& fileName) {
    for (const auto* suffix : {"_0.qorv", "_1.qorv"}) {
        if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return fileName.chopped(int(qstrlen(suffix)));
    }
    return fileName.section(u'.', 0, 0);
}

} // namespace

TemplateCache& TemplateCache::Shared() {
    // A function-local static is built on the first call, and C++ makes that first construction
    // thread-safe.
    static TemplateCache cache;
    return cache;
}

bool TemplateCache::load(const QString& programFolder, Scanner& scanner,
                         const std::atomic<bool>& running, const Progress& progress) {
    QByteArray table;
    QStringList numbers;
    QDirIterator files(QDir(programFolder).filePath(QStringLiteral("Template")),
                       {QStringLiteral("*.qorv")}, QDir::Files);
    // Reading stops once the capacity is reached; the remaining files stay unread.
    while (files.hasNext() && numbers.size() < kTemplateCacheCapacity) {
        // The flag is checked once per file, so a stop takes effect between files and returns
        // before any member is touched.
        if (!running.load())
            return false;
        const QFileInfo info = files.nextFileInfo();
        // The size is checked before reading, so an oversized file is neither read nor deleted.
        if (info.size() > kLargestTemplateFile) {
            qCWarning(lcEnrolment) << "not a template file, too large:" << info.filePath();
            continue;
        }
        QFile file(info.filePath());
        // A file that cannot be opened is skipped and stays on disk.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto feature = scanner.unpackFeature(file.readAll());
        file.close();
        if (!feature) {
            qCWarning(lcEnrolment)
                << "deleting a template file the scanner cannot read:" << info.filePath();
            file.remove();
            continue;
        }
        // Padding with zero bytes and truncating gives every entry exactly kFeatureBytes, so entry
        // i starts at i * kFeatureBytes and lines up with numbers[i].
        table += feature->leftJustified(kFeatureBytes, '\0', true);
        numbers << NumberOfFile(info.fileName());
        if (progress)
            progress(int(numbers.size()));
    }
    QMutexLocker lock(&m_mutex);
    // Whatever was enrolled while the files were read stays in as well.
    m_table = table + m_table;
    m_numbers = numbers + m_numbers;
    // Loaded entries come first, so any overflow drops the latest appended ones: 9990 loaded plus
    // 20 appended keeps the first 10000.
    if (m_numbers.size() > kTemplateCacheCapacity) {
        m_numbers = m_numbers.first(kTemplateCacheCapacity);
        m_table.truncate(qsizetype(kTemplateCacheCapacity) * kFeatureBytes);
    }
    m_loaded = true;
    return true;
}

bool TemplateCache::isLoaded() const {
    QMutexLocker lock(&m_mutex);
    return m_loaded;
}

int TemplateCache::count() const {
    QMutexLocker lock(&m_mutex);
    return int(m_numbers.size());
}

bool TemplateCache::append(const QByteArray& feature, const QString& number) {
    QMutexLocker lock(&m_mutex);
    if (m_numbers.size() >= kTemplateCacheCapacity)
        return false;
    m_table += feature.leftJustified(kFeatureBytes, '\0', true);
    m_numbers << number;
    return true;
}

std::optional<QString> TemplateCache::owner(Scanner& scanner, const QByteArray& feature) const {
    QMutexLocker lock(&m_mutex);
    // Any index outside 0 to count - 1, negative ones included, counts as no match.
    const int index = scanner.matchMany(feature, m_table, int(m_numbers.size()));
    if (index < 0 || index >= m_numbers.size())
        return std::nullopt;
    return m_numbers.at(index);
}

} // namespace tavrel::enrolment
