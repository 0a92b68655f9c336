#pragma once

#include "enrolment/FingerEnrolment.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tavrel::app {
struct SystemSettings;
}

namespace tavrel::enrolment {
class SimulatedScanner;
}

namespace tavrel::ui {

// The page "指纹登记" of the person editor: the two finger pictures in `P_Finger`, the
// fingerprint check boxes with their enrol buttons, and the information label `L_Info`. The
// capture runs on the enrolment's own thread; the page only shows what it reports. With the
// simulated scanner the page also offers what to put on its sensor.
class EnrolmentPage : public QWidget {
    Q_OBJECT
public:
    EnrolmentPage(const QString& programFolder, const app::SystemSettings& settings,
                  QWidget* parent = nullptr);

    // `OpenScanner`, when the editor is shown.
    void openScanner();
    // `CloseScanner`, when the editor closes.
    void closeScanner();
    // Clears the capture flag: a running capture ends without a message or a file.
    void cancelCapture();
    // `EnrollFinger` for slot 0 or 1; false when nothing started.
    bool enrol(const QString& personnelNumber, int slot);
    // The check boxes: whether the person's template files exist.
    void showFingerprints(bool first, bool second);
    // The enrol buttons act once the person has a personnel number to name the files by.
    void setPersonnelNumberGiven(bool given);

    enrolment::FingerEnrolment& enrolment() { return m_enrolment; }
    QLabel* info() const { return m_info; }

signals:
    // `S_Enroll1` (slot 0) or `S_Enroll2` (slot 1) was clicked.
    void enrolRequested(int slot);
    // A capture started (true) or ended (false).
    void capturing(bool running);
    // For the main window's status panel and its progress bar (maximum 100).
    void statusText(const QString& text);
    void progress(int position);

private:
    void showInfo(const QString& text, const QColor& colour);
    void showFinger(int press, const QImage& image);
    void finished(int slot, enrolment::FingerEnrolment::Outcome outcome);
    QWidget* buildSimulatorControls();

    enrolment::SimulatedScanner* m_simulated = nullptr; // owned by the enrolment
    enrolment::FingerEnrolment m_enrolment;
    QLabel* m_pictures[2];
    QCheckBox* m_fingers[2];
    QPushButton* m_enrol[2];
    QGroupBox* m_enrolButtons;
    QLabel* m_info;
};

} // namespace tavrel::ui
