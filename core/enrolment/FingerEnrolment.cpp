#include "FingerEnrolment.h"

#include "EnrolmentLogging.h"
#include "EnrolmentWorker.h"
#include "LibraryScanner.h"
#include "SimulatedScanner.h"
#include "app/SystemSettings.h"

#include <QDir>
#include <QThread>

namespace tavrel::enrolment {

namespace {

// A capture looks at its flags every few milliseconds; only a scanner call that hangs keeps
// the thread longer, and then it is left to end on its own.
constexpr unsigned long kShutdownWaitMs = 5000;
const QString kSimulatedPrefix = QStringLiteral("simulated:");
constexpr int kSampleFingers = 8;

} // namespace

EnrolmentOptions EnrolmentOptionsFrom(const QString& programFolder,
                                      const app::SystemSettings& settings) {
    EnrolmentOptions options;
    options.programFolder = programFolder;
    options.enable1N = settings.Enable1N;
    options.deviceType = settings.DeviceType;
    return options;
}

std::unique_ptr<Scanner> ConfiguredScanner(const QString& programFolder,
                                           const QString& scannerLibrary) {
    if (scannerLibrary.startsWith(kSimulatedPrefix)) {
        const QString folder =
            QDir(programFolder).absoluteFilePath(scannerLibrary.mid(kSimulatedPrefix.size()));
        // A demo names a folder it has no finger images for: the scanner makes its own there.
        // A folder that exists is left as the administrator filled it.
        if (!QFileInfo::exists(folder) &&
            !SimulatedScanner::WriteSampleFingers(folder, kSampleFingers))
            qCWarning(lcEnrolment) << "no sample fingers could be written to" << folder;
        return std::make_unique<SimulatedScanner>(folder);
    }
    if (scannerLibrary.isEmpty())
        return std::make_unique<LibraryScanner>(QString());
    return std::make_unique<LibraryScanner>(QDir(programFolder).absoluteFilePath(scannerLibrary));
}

FingerEnrolment::FingerEnrolment(std::unique_ptr<Scanner> scanner, EnrolmentOptions options,
                                 TemplateCache& cache, QObject* parent)
    : QObject(parent), m_thread(new QThread),
      m_worker(new EnrolmentWorker(std::move(scanner), std::move(options), cache)) {
    m_thread->setObjectName(QStringLiteral("enrolment"));
    m_worker->moveToThread(m_thread);
    connect(m_worker, &EnrolmentWorker::info, this, &FingerEnrolment::info);
    connect(m_worker, &EnrolmentWorker::statusText, this, &FingerEnrolment::statusText);
    connect(m_worker, &EnrolmentWorker::progress, this, &FingerEnrolment::progress);
    connect(m_worker, &EnrolmentWorker::scannerOpened, this, &FingerEnrolment::scannerOpened);
    connect(m_worker, &EnrolmentWorker::picturesCleared, this, &FingerEnrolment::picturesCleared);
    connect(m_worker, &EnrolmentWorker::fingerImage, this, &FingerEnrolment::fingerImage);
    connect(m_worker, &EnrolmentWorker::finished, this, &FingerEnrolment::finished);
    m_thread->start();
}

FingerEnrolment::~FingerEnrolment() {
    disconnect(m_worker, nullptr, this, nullptr);
    m_worker->capturing = false;
    m_worker->loading = false;
    // The thread deletes the worker as it finishes, wherever this waiting ends.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, thread = m_thread] {
        worker->closeScanner();
        thread->quit();
    });
    if (m_thread->wait(kShutdownWaitMs)) {
        delete m_thread;
        return;
    }
    qCWarning(lcEnrolment) << "the scanner did not answer; its thread is left to end alone";
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

void FingerEnrolment::openScanner(quintptr fingerPanelHandle) {
    m_worker->loading = true;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, fingerPanelHandle] {
        worker->openScanner(fingerPanelHandle);
    });
}

bool FingerEnrolment::enrol(const QString& personnelNumber, int slot) {
    // Until a cancelled capture has ended, its flag is its own: a new one waits for that.
    if (personnelNumber.isEmpty() || (slot != 0 && slot != 1) || m_worker->busy.exchange(true))
        return false;
    m_worker->capturing = true;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, personnelNumber, slot] {
        worker->enrol(personnelNumber, slot);
    });
    return true;
}

void FingerEnrolment::cancel() {
    m_worker->capturing = false;
}

void FingerEnrolment::closeScanner() {
    m_worker->capturing = false;
    m_worker->loading = false;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->closeScanner(); });
}

void FingerEnrolment::setPressTimeout(std::chrono::milliseconds timeout) {
    m_worker->pressTimeoutMs = timeout.count();
}

bool FingerEnrolment::isCapturing() const {
    return m_worker->capturing.load();
}

} // namespace tavrel::enrolment
