/*
 * Drives a fingerprint scanner to enrol one finger of a person and reports progress through
 * signals. openScanner must run first: it finds and opens the scanner, and with 1:N enabled loads
 * the shared template cache. enrol then runs capture. Capture takes two presses through takePress,
 * compares them and refuses a finger the cache holds for someone else. It writes the template file
 * and adds the finger to the cache. Clearing the capturing flag ends any press or pause, and
 * closeScanner does this before closing the scanner.
 */
#include "EnrolmentWorker.h"

#include "EnrolmentLogging.h"
#include "EnrolmentMessages.h"
#include "personnel/TemplateFile.h"
#include "personnel/UserTransferPayload.h"

#include <QDir>
#include <QThread>

namespace tavrel::enrolment {

namespace {

// Every wait sleeps in steps of this length, so a cleared capturing flag is noticed within about 5
// ms.
constexpr std::chrono::milliseconds kLookInterval{5};
// A finger seen on the sensor is looked at again this much later, once it lies still.
constexpr std::chrono::milliseconds kSettleTime{200};
// Loading progress wraps at this value: the 250th template shows 50, and only a finished load
// shows 100.
constexpr int kProgressMaximum = 100;

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// Of two matching presses the one whose feature starts with the larger byte is kept; on a
// tie, the second.
const QByteArray& KeptFeature(const QByteArray& first, const QByteArray& second) {
    // The first bytes compare as unsigned, so 0x80 outranks 0x7F. Both features must hold at least
    // one byte.
    return quint8(first.at(0)) > quint8(second.at(0)) ? first : second;
}

} // namespace

// The press timeout is kept as its own millisecond count, which takePress rereads on every look.
EnrolmentWorker::EnrolmentWorker(std::unique_ptr<Scanner> scanner, EnrolmentOptions options,
                                 TemplateCache& cache)
    : pressTimeoutMs(options.pressTimeout.count()), m_scanner(std::move(scanner)),
      m_options(std::move(options)), m_cache(cache) {}

EnrolmentWorker::~EnrolmentWorker() {
    closeScanner();
}

void EnrolmentWorker::openScanner(quintptr fingerPanelHandle) {
    // Device type 1 leaves the scanner untouched and emits nothing.
    if (m_options.deviceType == 1)
        return;
    // A scanner that cannot be found is logged with its problem and shown in red. One found but
    // not opened shows the same text without a colour.
    m_open = m_scanner->find();
    if (!m_open) {
        qCInfo(lcEnrolment) << "no fingerprint scanner:" << m_scanner->problem();
        emit info(kScannerNotConnected.text(), kRed);
        emit scannerOpened(false);
        return;
    }
    m_open = m_scanner->open(fingerPanelHandle);
    if (!m_open) {
        emit info(kScannerNotConnected.text(), QColor());
        emit scannerOpened(false);
        return;
    }
    emit info(kScannerConnected.text(), kBlue);
    emit scannerOpened(true);
    // The cache is loaded once. A later open finds it loaded and skips the load.
    if (m_options.enable1N && !m_cache.isLoaded())
        loadTemplateCache();
}

void EnrolmentWorker::loadTemplateCache() {
    emit statusText(kLoadingTemplates.text());
    emit progress(0);
    const bool loaded =
        m_cache.load(m_options.programFolder, *m_scanner, loading,
                     [this](int count) { emit progress(count % kProgressMaximum); });
    // On failure the status text and progress are reset rather than left partway.
    if (!loaded) {
        emit statusText(QString());
        emit progress(0);
        return;
    }
    emit progress(kProgressMaximum);
    emit statusText(kTemplatesLoaded.text());
}

void EnrolmentWorker::enrol(const QString& personnelNumber, int slot) {
    const Outcome outcome = m_open ? capture(personnelNumber, slot) : Outcome::NoScanner;
    if (outcome == Outcome::NoScanner)
        emit info(kScannerNotConnected.text(), kRed);
    // Both flags are cleared before finished is emitted, so a receiver of finished sees the worker
    // idle.
    capturing = false;
    busy = false;
    emit finished(slot, outcome);
}

FingerEnrolment::Outcome EnrolmentWorker::capture(const QString& personnelNumber, int slot) {
    // Each pass is one attempt of two presses. Differing presses, or a finger held for another
    // person, start a fresh attempt after retryPause. Cancelling, timing out, a failed write or
    // success end the loop.
    for (;;) {
        emit picturesCleared();
        emit info(kPlaceFinger.text(), kBlue);
        QByteArray first;
        QByteArray second;
        for (const auto& [press, feature] : {std::pair{0, &first}, std::pair{1, &second}}) {
            switch (takePress(press, *feature)) {
            case Press::Cancelled:
                return Outcome::Cancelled;
            case Press::TimedOut:
                emit info(kTimedOut.text(), kBlue);
                return Outcome::TimedOut;
            case Press::Taken:
                break;
            }
            if (press == 0)
                emit info(kPlaceFingerAgain.text(), kBlue);
        }

        std::optional<QString> owner;
        if (!m_scanner->match(first, second)) {
            emit info(kPressesDiffer.text(), kRed);
        } else if (m_options.enable1N && m_cache.isLoaded() &&
                   (owner = m_cache.owner(*m_scanner, second)) && *owner != personnelNumber) {
            qCInfo(lcEnrolment) << "finger of" << personnelNumber << "already enrolled for"
                                << *owner;
            emit info(kAlreadyEnrolled.text(), kRed);
        } else {
            const QByteArray& kept = KeptFeature(first, second);
            if (!writeTemplate(personnelNumber, slot, kept)) {
                emit info(kTemplateNotWritten.text(), kRed);
                return Outcome::NotWritten;
            }
            // The cache learns the finger only after its file was written.
            m_cache.append(kept, personnelNumber);
            emit info(kEnrolled.text(), QColor());
            return Outcome::Enrolled;
        }
        if (!pause(m_options.retryPause))
            return Outcome::Cancelled;
    }
}

EnrolmentWorker::Press EnrolmentWorker::takePress(int press, QByteArray& feature) {
    // The second press must follow a lifted finger, not the first one left on the sensor.
    bool lifted = press == 0;
    // The timeout counts from the start of this press, including settle time and images without a
    // usable feature.
    QElapsedTimer waiting;
    waiting.start();
    for (;;) {
        QThread::msleep(kLookInterval.count());
        if (!capturing.load())
            return Press::Cancelled;
        if (waiting.elapsed() > pressTimeoutMs.load())
            return Press::TimedOut;
        // No image means no finger on the sensor, so the next finger seen counts as a new press.
        if (!m_scanner->captureImage()) {
            lifted = true;
            continue;
        }
        if (!lifted)
            continue;
        // A finger just seen settles first, and a fresh image replaces the one that found it.
        if (!pause(kSettleTime))
            return Press::Cancelled;
        const auto image = m_scanner->captureImage();
        if (!image) {
            lifted = true;
            continue;
        }
        const auto extracted = m_scanner->extractFeature(*image);
        // An image without a usable feature is retried without asking for the finger to be lifted.
        if (!extracted)
            continue;
        feature = *extracted;
        emit fingerImage(press, m_scanner->toImage(*image));
        return Press::Taken;
    }
}

// Returns true after the full duration and false once capturing is cleared. With capturing already
// cleared it returns false at once, even for a zero duration.
bool EnrolmentWorker::pause(std::chrono::milliseconds duration) {
    QElapsedTimer paused;
    paused.start();
    while (capturing.load()) {
        if (paused.elapsed() >= duration.count())
            return true;
        QThread::msleep(kLookInterval.count());
    }
    return false;
}

bool EnrolmentWorker::writeTemplate(const QString& personnelNumber, int slot,
                                    const QByteArray& feature) {
    // Only a plain decimal that fits 32 bits and prints back unchanged names a file: "42" passes,
    // while "042" and "+42" fail.
    bool decimal = false;
    const std::uint32_t number = personnelNumber.toUInt(&decimal);
    if (!decimal || QString::number(number) != personnelNumber) {
        qCWarning(lcEnrolment) << "no template file for a personnel number like" << personnelNumber;
        return false;
    }
    const QString path = personnel::TemplateFilePath(m_options.programFolder, number, slot);
    // The feature must hold at least kTemplateHalfSize bytes. Only those are written, into both
    // halves of the file.
    const QByteArray half = feature.first(personnel::kTemplateHalfSize);
    return QDir().mkpath(QFileInfo(path).path()) && personnel::WriteTemplateFile(path, half, half);
}

void EnrolmentWorker::closeScanner() {
    // Close is called only on an opened scanner. m_open is then cleared, so a second call, as from
    // the destructor, closes nothing.
    capturing = false;
    loading = false;
    if (m_open)
        m_scanner->close();
    m_open = false;
}

} // namespace tavrel::enrolment
