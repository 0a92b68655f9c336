#pragma once

#include "Scanner.h"
#include "TemplateCache.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <chrono>
#include <memory>

class QThread;

namespace tavrel::app {
struct SystemSettings;
}

namespace tavrel::enrolment {

class EnrolmentWorker;

struct EnrolmentOptions {
    QString programFolder;
    bool enable1N = false; // check a new finger against every enrolled one
    int deviceType = 0;    // 1: a terminal model without enrolment on the PC
    std::chrono::milliseconds pressTimeout{10000}; // per press, without a usable finger
    std::chrono::milliseconds retryPause{2000};    // after a mismatch or a duplicate
};

EnrolmentOptions EnrolmentOptionsFrom(const QString& programFolder,
                                      const app::SystemSettings& settings);

// The scanner the settings name: "simulated:FOLDER" for the simulated one (a FOLDER that does
// not exist yet is made with generated finger images), anything else the path of the scanner
// library (relative to the program folder). An empty name gives a scanner that is never
// found.
std::unique_ptr<Scanner> ConfiguredScanner(const QString& programFolder,
                                           const QString& scannerLibrary);

// Fingerprint enrolment for the personnel editor. The scanner is only ever used on a thread
// of its own, so the editor stays live while a capture waits for a finger; every result
// comes back as a signal on the thread that created this object. Destroying it ends a
// capture or a template load at its next look.
class FingerEnrolment : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Enrolled,   // template file written
        TimedOut,   // no usable press within the time-out
        Cancelled,  // cancel() or closing
        NoScanner,  // the scanner is not open
        NotWritten, // the template file could not be written
    };
    Q_ENUM(Outcome)

    explicit FingerEnrolment(std::unique_ptr<Scanner> scanner, EnrolmentOptions options,
                             TemplateCache& cache = TemplateCache::Shared(),
                             QObject* parent = nullptr);
    ~FingerEnrolment() override;

    // When the editor is shown. Reports scannerOpened() and, with the duplicate check on, loads
    // the template cache once per run. Does nothing for device type 1.
    void openScanner(quintptr fingerPanelHandle = 0);
    // Enrols fingerprint 1 (slot 0) or 2 (slot 1) of the personnel number; finished() follows.
    // False, and nothing happens, for an empty number, another slot, or while a capture runs.
    bool enrol(const QString& personnelNumber, int slot);
    // Ends a running capture without a message and without a file.
    void cancel();
    // How long each press may take from now on, the one awaited included.
    void setPressTimeout(std::chrono::milliseconds timeout);
    // When the editor closes: ends a capture or a cache load and closes the scanner.
    void closeScanner();
    bool isCapturing() const;

signals:
    // For the enrolment page's information label; an invalid colour keeps the one it has.
    void info(const QString& text, const QColor& colour);
    // For the main window's status panel and progress bar (maximum 100); empty clears it.
    void statusText(const QString& text);
    void progress(int position);
    void scannerOpened(bool open);
    // A new attempt starts: both finger pictures are cleared.
    void picturesCleared();
    // press 0: the first press, 1: the second.
    void fingerImage(int press, const QImage& image);
    void finished(int slot, tavrel::enrolment::FingerEnrolment::Outcome outcome);

private:
    QThread* m_thread = nullptr;
    EnrolmentWorker* m_worker = nullptr;
};

} // namespace tavrel::enrolment
