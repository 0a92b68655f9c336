/*
 * Stands in for a scanner using finger images from a folder. The constructor turns each readable
 * image into 280 by 280 grey pixels plus a feature, taken from a side file or derived from a hash
 * of the pixels. present fills a queue of looks, with each press repeated for its looks count and
 * then followed by an empty look for the lift. captureImage takes one look per call and remembers
 * it, so extractFeature returns that press's feature with its quality and smudge applied. The
 * mutex guards the queue, the last look and the finger counters that present and the capture calls
 * share.
 */
#include "SimulatedScanner.h"

#include "personnel/TemplateFile.h"
#include "personnel/UserTransferPayload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cmath>

namespace tavrel::enrolment {

namespace {

// The bytes two features are compared on: those a template file keeps, less the first, the
// press's quality. Features of one finger differ in a few of them, of two fingers in most.
constexpr int kComparedFrom = 1;
constexpr int kComparedTo = personnel::kTemplateHalfSize;
constexpr int kMostDifferingBytes = 4;
constexpr int kSmudgedByte = 1;

// Two presses of a finger differ here only in byte 1, by the XOR of their smudges, so they match;
// AlreadyEnrolled presses with smudges 2 and 3 still match the stored feature of that finger.
bool SameFinger(QByteArrayView a, QByteArrayView b) {
    // A feature too short to cover the compared bytes never matches.
    if (a.size() < kComparedTo || b.size() < kComparedTo)
        return false;
    int differing = 0;
    for (int i = kComparedFrom; i < kComparedTo; ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return differing <= kMostDifferingBytes;
}

QByteArray FeatureOfImage(const QByteArray& image) {
    QByteArray feature;
    // SHA-256 gives 32 bytes, so eight rounds of hashing the last hash fill the 256 bytes; byte 0
    // is then zeroed for the quality.
    QByteArray seed = QCryptographicHash::hash(image, QCryptographicHash::Sha256);
    while (feature.size() < kFeatureBytes) {
        feature += seed;
        seed = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
    }
    feature.truncate(kFeatureBytes);
    feature[0] = 0;
    return feature;
}

QByteArray GreyPixels(const QImage& picture) {
    // Any picture is scaled to the sensor's size whatever its shape; rows are copied one by one so
    // the result is exactly kImageBytes.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(kImageSide, kImageSide, Qt::IgnoreAspectRatio);
    QByteArray pixels;
    pixels.reserve(kImageBytes);
    for (int y = 0; y < kImageSide; ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), kImageSide);
    return pixels;
}

} // namespace

SimulatedScanner::SimulatedScanner(const QString& folder) {
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(
        {QStringLiteral("*.png"), QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QImage picture(file.filePath());
        // Unreadable files are skipped, so finger indices count only the images that loaded.
        if (picture.isNull())
            continue;
        Finger finger{GreyPixels(picture), {}};
        QFile featureFile(dir.filePath(file.completeBaseName() + QStringLiteral(".feature")));
        if (featureFile.open(QIODevice::ReadOnly))
            finger.feature = featureFile.read(kFeatureBytes).leftJustified(kFeatureBytes, '\0');
        else
            finger.feature = FeatureOfImage(finger.image);
        m_fingers.append(finger);
    }
    if (m_fingers.isEmpty())
        m_problem = QStringLiteral("no finger images in %1").arg(folder);
}

bool SimulatedScanner::WriteSampleFingers(const QString& folder, int count) {
    if (!QDir().mkpath(folder))
        return false;
    for (int n = 0; n < count; ++n) {
        // Ridges around a centre and with a spacing of each finger's own.
        QImage picture(kImageSide, kImageSide, QImage::Format_Grayscale8);
        // Finger 0 is centred at (100, 110) with spacing 5; finger 5 at (100, 175) with spacing 6.
        const double cx = 100 + 17 * (n % 5), cy = 110 + 13 * (n % 7), spacing = 5.0 + n % 4;
        for (int y = 0; y < kImageSide; ++y) {
            uchar* line = picture.scanLine(y);
            for (int x = 0; x < kImageSide; ++x) {
                // The 1.3 factor on x stretches the rings into ovals; the sine keeps pixel values
                // between 7 and 247.
                const double distance = std::hypot((x - cx) * 1.3, y - cy);
                line[x] = uchar(127 + 120 * std::sin(distance / spacing));
            }
        }
        if (!picture.save(QDir(folder).filePath(
                QStringLiteral("finger%1.png").arg(n, 2, 10, QLatin1Char('0')))))
            return false;
    }
    return true;
}

void SimulatedScanner::present(Presentation presentation) {
    QList<Press> presses;
    const int count = fingerCount();
    if (count > 0) {
        // The lock ends with this block, before the other overload takes the same non-recursive
        // mutex.
        QMutexLocker lock(&m_mutex);
        switch (presentation) {
        case Presentation::SameFinger:
            // Remembered so a later AlreadyEnrolled presents this finger again.
            m_lastSame = m_nextFinger++ % count;
            // Its second press has smudge 1, so the two features differ in byte 1 and still match.
            presses = {{m_lastSame}, {m_lastSame, 100, 2, 1}};
            break;
        case Presentation::OtherFinger:
            presses = {{m_nextFinger % count}, {(m_nextFinger + 1) % count}};
            m_nextFinger += 2;
            break;
        case Presentation::AlreadyEnrolled:
            // Before any SameFinger presentation this uses finger 0.
            presses = {{m_lastSame, 100, 2, 2}, {m_lastSame, 100, 2, 3}};
            break;
        case Presentation::NoFinger:
            break;
        }
    }
    present(presses);
}

void SimulatedScanner::present(const QList<Press>& presses) {
    QMutexLocker lock(&m_mutex);
    m_looks.clear();
    for (const Press& press : presses) {
        // Presses naming a finger that is not loaded are dropped without a trace.
        if (press.finger < 0 || press.finger >= m_fingers.size())
            continue;
        for (int look = 0; look < press.looks; ++look)
            m_looks.append(press);
        m_looks.append(std::nullopt); // lifted
    }
}

QByteArray SimulatedScanner::pressFeature(const Press& press) const {
    QMutexLocker lock(&m_mutex);
    return featureOf(press);
}

QByteArray SimulatedScanner::featureOf(const Press& press) const {
    if (press.finger < 0 || press.finger >= m_fingers.size())
        return {};
    QByteArray feature = m_fingers.at(press.finger).feature;
    feature[0] = char(press.quality);
    // A smudge of 0 leaves the byte as it is.
    feature[kSmudgedByte] = char(feature.at(kSmudgedByte) ^ press.smudge);
    return feature;
}

bool SimulatedScanner::find() {
    return !m_fingers.isEmpty();
}

bool SimulatedScanner::open(quintptr) {
    return !m_fingers.isEmpty();
}

void SimulatedScanner::close() {
    // Empties the queue, so every later look sees no finger.
    present(QList<Press>{});
}

std::optional<QByteArray> SimulatedScanner::captureImage() {
    QMutexLocker lock(&m_mutex);
    // An empty queue also clears the last look, so extractFeature then returns nothing.
    m_lastLook = m_looks.isEmpty() ? std::nullopt : m_looks.takeFirst();
    if (!m_lastLook)
        return std::nullopt;
    return m_fingers.at(m_lastLook->finger).image;
}

std::optional<QByteArray> SimulatedScanner::extractFeature(const QByteArray& image) {
    QMutexLocker lock(&m_mutex);
    // Only the image of the last look, from a readable press, gives a feature.
    if (!m_lastLook || !m_lastLook->readable || m_fingers.at(m_lastLook->finger).image != image)
        return std::nullopt;
    return featureOf(*m_lastLook);
}

QImage SimulatedScanner::toImage(const QByteArray& image) {
    if (image.size() != kImageBytes)
        return {};
    QImage picture(kImageSide, kImageSide, QImage::Format_Grayscale8);
    for (int y = 0; y < kImageSide; ++y)
        std::copy_n(image.constData() + y * kImageSide, kImageSide, picture.scanLine(y));
    return picture;
}

bool SimulatedScanner::match(const QByteArray& featureA, const QByteArray& featureB) {
    return SameFinger(featureA, featureB);
}

int SimulatedScanner::matchMany(const QByteArray& feature, const QByteArray& table, int count) {
    // Limited by the table too: count 5 with a 768-byte table checks 3 entries.
    const int entries = int(std::min<qsizetype>(count, table.size() / kFeatureBytes));
    for (int index = 0; index < entries; ++index) {
        if (SameFinger(feature, QByteArrayView(table).sliced(qsizetype(index) * kFeatureBytes,
                                                             kFeatureBytes)))
            return index;
    }
    return -1;
}

std::optional<QByteArray> SimulatedScanner::unpackFeature(const QByteArray& templateFile) {
    const auto templateBytes = personnel::DecodeTemplateFile(templateFile);
    if (!templateBytes)
        return std::nullopt;
    // The decoded template's first half is padded with zeros to a full feature.
    return templateBytes->first(personnel::kTemplateHalfSize).leftJustified(kFeatureBytes, '\0');
}

} // namespace tavrel::enrolment
