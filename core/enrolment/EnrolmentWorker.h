#pragma once

#include "FingerEnrolment.h"

#include <QElapsedTimer>
#include <atomic>

namespace tavrel::enrolment {

// The side of FingerEnrolment that lives on the scanner's thread. The flags are the only
// members other threads touch.
class EnrolmentWorker : public QObject {
    Q_OBJECT
public:
    EnrolmentWorker(std::unique_ptr<Scanner> scanner, EnrolmentOptions options,
                    TemplateCache& cache);
    ~EnrolmentWorker() override;

    std::atomic<bool> busy{false};      // from a call to enrol until its finished()
    std::atomic<bool> capturing{false}; // cleared to end a capture
    std::atomic<bool> loading{false};   // cleared to end a template cache load
    std::atomic<qint64> pressTimeoutMs; // what the options gave, until changed

    void openScanner(quintptr fingerPanelHandle);
    void enrol(const QString& personnelNumber, int slot);
    void closeScanner();

signals:
    void info(const QString& text, const QColor& colour);
    void statusText(const QString& text);
    void progress(int position);
    void scannerOpened(bool open);
    void picturesCleared();
    void fingerImage(int press, const QImage& image);
    void finished(int slot, tavrel::enrolment::FingerEnrolment::Outcome outcome);

private:
    enum class Press { Taken, TimedOut, Cancelled };
    using Outcome = FingerEnrolment::Outcome;

    void loadTemplateCache();
    Outcome capture(const QString& personnelNumber, int slot);
    Press takePress(int press, QByteArray& feature);
    bool pause(std::chrono::milliseconds duration);
    bool writeTemplate(const QString& personnelNumber, int slot, const QByteArray& feature);

    std::unique_ptr<Scanner> m_scanner;
    EnrolmentOptions m_options;
    TemplateCache& m_cache;
    bool m_open = false;
};

} // namespace tavrel::enrolment
