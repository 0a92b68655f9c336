/*
 * The fingerprint enrolment tab: two pictures for the two presses, a group with a read-only check
 * box and an enrol button for each of two slots, simulator buttons when the configured scanner is
 * the simulated one, and an info line. It wraps a FingerEnrolment whose signals drive the page:
 * scannerOpened enables the group, fingerImage fills a picture, and finished ticks the slot and
 * turns the group back on. An enrol button only emits enrolRequested; the capture starts when
 * enrol is called, which turns the group off until finished arrives.
 */
#include "personnel/EnrolmentPage.h"

#include "app/ActiveLanguage.h"
#include "app/FormTexts.h"
#include "app/SystemSettings.h"
#include "enrolment/SimulatedScanner.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {

constexpr int kPictureSide = 160;

using Presentation = enrolment::SimulatedScanner::Presentation;

struct SimulatorControl {
    const char* name;
    const char* text;
    Presentation presentation;
};
// Each simulator button: its object name, its default caption and the presentation it hands the
// simulated scanner.
const SimulatorControl kSimulatorControls[] = {
    {"S_SimSame", "同一手指按两次", Presentation::SameFinger},
    {"S_SimOther", "两个不同手指", Presentation::OtherFinger},
    {"S_SimEnrolled", "已登记的手指", Presentation::AlreadyEnrolled},
    {"S_SimNone", "移开手指", Presentation::NoFinger},
};

// The configured scanner, noting where it is the simulated one.
std::unique_ptr<enrolment::Scanner> MakeScanner(const QString& folder,
                                                const app::SystemSettings& settings,
                                                enrolment::SimulatedScanner** simulated) {
    // The scanner comes from the library named in the settings.
    auto scanner = enrolment::ConfiguredScanner(folder, settings.ScannerLibrary);
    *simulated = dynamic_cast<enrolment::SimulatedScanner*>(scanner.get());
    return scanner;
}

} // namespace

EnrolmentPage::EnrolmentPage(const QString& programFolder, const app::SystemSettings& settings,
                             QWidget* parent)
    : QWidget(parent), m_enrolment(MakeScanner(programFolder, settings, &m_simulated),
                                   enrolment::EnrolmentOptionsFrom(programFolder, settings)),
      m_enrolButtons(new QGroupBox(this)), m_info(new QLabel(this)) {
    setObjectName(QStringLiteral("TabSheet2"));

    auto* fingerPanel = new QFrame(this);
    fingerPanel->setObjectName(QStringLiteral("P_Finger"));
    fingerPanel->setFrameShape(QFrame::StyledPanel);
    auto* pictures = new QHBoxLayout(fingerPanel);
    // Press 0 and 1 are shown in Image2 and Image3.
    for (int press = 0; press < 2; ++press) {
        m_pictures[press] = new QLabel(fingerPanel);
        m_pictures[press]->setObjectName(QStringLiteral("Image%1").arg(press + 2));
        m_pictures[press]->setProperty(kNoLanguageTexts, true);
        m_pictures[press]->setFixedSize(kPictureSide, kPictureSide);
        m_pictures[press]->setFrameShape(QFrame::Box);
        m_pictures[press]->setAlignment(Qt::AlignCenter);
        pictures->addWidget(m_pictures[press]);
    }

    // The check boxes only show what the template files say.
    m_enrolButtons->setObjectName(QStringLiteral("GroupBox1"));
    // The group stays off until scannerOpened reports an open scanner.
    m_enrolButtons->setEnabled(false);
    auto* buttons = new QGridLayout(m_enrolButtons);
    for (int slot = 0; slot < 2; ++slot) {
        m_fingers[slot] =
            new QCheckBox(slot == 0 ? QStringLiteral("第一枚指纹") : QStringLiteral("第二枚指纹"),
                          m_enrolButtons);
        m_fingers[slot]->setObjectName(QStringLiteral("CB_Finger%1").arg(slot + 1));
        // The user can neither click nor tab to the box; only showFingerprints and finished change
        // it.
        m_fingers[slot]->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_fingers[slot]->setFocusPolicy(Qt::NoFocus);
        auto* enrol = new QPushButton(QStringLiteral("登记"), m_enrolButtons);
        enrol->setObjectName(QStringLiteral("S_Enroll%1").arg(slot + 1));
        // The slot, 0 or 1, goes to whoever handles enrolRequested, which then calls enrol.
        connect(enrol, &QPushButton::clicked, this, [this, slot] { emit enrolRequested(slot); });
        m_enrol[slot] = enrol;
        buttons->addWidget(m_fingers[slot], slot, 0);
        buttons->addWidget(enrol, slot, 1);
    }
    // The enrol buttons start off until a personnel number is given.
    setPersonnelNumberGiven(false);

    m_info->setObjectName(QStringLiteral("L_Info"));
    m_info->setProperty(kNoLanguageTexts, true);
    m_info->setWordWrap(true);
    QFont infoFont = m_info->font();
    // The info text is 3 points larger than the default, in the active language's font family when
    // that names one.
    infoFont.setPointSize(infoFont.pointSize() + 3);
    if (const QString family = app::ActiveLanguage()->font().name; !family.isEmpty())
        infoFont.setFamily(family);
    m_info->setFont(infoFont);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fingerPanel);
    auto* row = new QHBoxLayout;
    row->addWidget(m_enrolButtons);
    // Only a simulated scanner gets the simulator buttons.
    if (m_simulated)
        row->addWidget(buildSimulatorControls());
    layout->addLayout(row);
    layout->addWidget(m_info);
    layout->addStretch(1);

    using enrolment::FingerEnrolment;
    connect(&m_enrolment, &FingerEnrolment::info, this, &EnrolmentPage::showInfo);
    connect(&m_enrolment, &FingerEnrolment::statusText, this, &EnrolmentPage::statusText);
    connect(&m_enrolment, &FingerEnrolment::progress, this, &EnrolmentPage::progress);
    // The bool from scannerOpened enables or disables the whole group.
    connect(&m_enrolment, &FingerEnrolment::scannerOpened, m_enrolButtons, &QWidget::setEnabled);
    connect(&m_enrolment, &FingerEnrolment::picturesCleared, this, [this] {
        for (QLabel* picture : m_pictures)
            picture->clear();
    });
    connect(&m_enrolment, &FingerEnrolment::fingerImage, this, &EnrolmentPage::showFinger);
    connect(&m_enrolment, &FingerEnrolment::finished, this, &EnrolmentPage::finished);
}

QWidget* EnrolmentPage::buildSimulatorControls() {
    auto* group = new QGroupBox(QStringLiteral("模拟指纹仪"), this);
    group->setObjectName(QStringLiteral("GB_SimScanner"));
    auto* layout = new QVBoxLayout(group);
    for (const SimulatorControl& control : kSimulatorControls) {
        auto* button = new QPushButton(QString::fromUtf8(control.text), group);
        button->setObjectName(QString::fromLatin1(control.name));
        // The presentation is captured by value; m_simulated is set whenever these buttons exist,
        // since they are only built for the simulated scanner.
        connect(button, &QPushButton::clicked, this, [this, presentation = control.presentation] {
            m_simulated->present(presentation);
        });
        layout->addWidget(button);
    }
    return group;
}

void EnrolmentPage::openScanner() {
    m_enrolment.openScanner();
}

void EnrolmentPage::closeScanner() {
    m_enrolment.closeScanner();
}

void EnrolmentPage::cancelCapture() {
    m_enrolment.cancel();
}

// When the capture does not start nothing changes; when it does, the group stays off and
// capturing(true) holds until finished.
bool EnrolmentPage::enrol(const QString& personnelNumber, int slot) {
    if (!m_enrolment.enrol(personnelNumber, slot))
        return false;
    m_enrolButtons->setEnabled(false);
    emit capturing(true);
    return true;
}

void EnrolmentPage::showFingerprints(bool first, bool second) {
    m_fingers[0]->setChecked(first);
    m_fingers[1]->setChecked(second);
}

void EnrolmentPage::setPersonnelNumberGiven(bool given) {
    // Within the group, which the scanner's state enables as a whole.
    for (QPushButton* enrol : m_enrol)
        enrol->setEnabled(given);
}

void EnrolmentPage::showInfo(const QString& text, const QColor& colour) {
    m_info->setText(text);
    // An invalid colour changes only the text and keeps the colour already set.
    if (!colour.isValid())
        return;
    QPalette palette = m_info->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_info->setPalette(palette);
}

void EnrolmentPage::showFinger(int press, const QImage& image) {
    // Presses other than 0 and 1 are ignored.
    if (press < 0 || press > 1)
        return;
    // Scaled into the fixed 160 by 160 label, keeping its shape: a 256 by 360 image becomes about
    // 114 by 160.
    m_pictures[press]->setPixmap(QPixmap::fromImage(
        image.scaled(m_pictures[press]->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void EnrolmentPage::finished(int slot, enrolment::FingerEnrolment::Outcome outcome) {
    // Only an enrolled finger ticks its slot; every other outcome leaves both boxes as they were.
    if (outcome == enrolment::FingerEnrolment::Outcome::Enrolled && (slot == 0 || slot == 1))
        m_fingers[slot]->setChecked(true);
    // A scanner that went away leaves the buttons off.
    m_enrolButtons->setEnabled(outcome != enrolment::FingerEnrolment::Outcome::NoScanner);
    // Sent for every outcome, closing the capturing(true) from enrol.
    emit capturing(false);
}

} // namespace tavrel::ui
