/*
 * Builds the form for adding a terminal or changing a registered one, fills it, reads it back into
 * a TerminalInput and hands that to the registry when OK is pressed. Both public constructors
 * delegate to the private one, which builds the controls and applies the form texts before the
 * delegating body fills the fields. The adding constructor fills from the registry's proposal; the
 * changing one fills from the stored record and locks the number. m_changing picks ChangeTerminal
 * or AddTerminal. A refused entry leaves the dialog open, shows a notice and moves the focus to
 * the field held at fault.
 */
#include "app/TerminalDialog.h"

#include "app/DialogButtons.h"
#include "app/FormTexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tavrel::ui {

namespace {

constexpr char kFormName[] = "FrmNew";
// The serial ports the list offers; a terminal stored on a higher port adds its own.
constexpr int kOfferedComPorts = 8;

// The object name is what LabelFor builds its label's name from.
QLineEdit* NamedEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Call only after the control is named: for "E_ID" the label becomes "Lbl_E_ID". The buddy lets
// the label's mnemonic move the focus to the control.
QLabel* LabelFor(QWidget* control, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Lbl_") + control->objectName());
    label->setBuddy(control);
    return label;
}

QComboBox* NamedList(const char* name, const QStringList& items, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    return list;
}

// Port 3 gives "COM3".
QString ComPortName(int port) {
    return QStringLiteral("COM%1").arg(port);
}

} // namespace

// The notice is replaced by NoticeOrDefault's choice, so m_notice can be called later without a
// check. The fields stay at their built defaults until a public constructor fills them.
TerminalDialog::TerminalDialog(const app::DatabaseConnection& db, bool changing,
                               NoticeFunction notice, QWidget* parent)
    : QDialog(parent), m_db(db), m_notice(NoticeOrDefault(std::move(notice))),
      m_changing(changing) {
    buildControls();
    ApplyFormTexts(this, QString::fromLatin1(kFormName));
}

TerminalDialog::TerminalDialog(const app::DatabaseConnection& db, NoticeFunction notice,
                               QWidget* parent)
    : TerminalDialog(db, false, std::move(notice), parent) {
    // The proposed number is used for the number, the serial and the name alike: a proposal of
    // "12" puts "12" in all three fields.
    const app::TerminalProposal proposal = app::ProposeNewTerminal(m_db);
    app::TerminalInput input;
    input.number = proposal.number;
    input.serial = proposal.number;
    input.name = proposal.number;
    input.floorId = proposal.floorId;
    input.recStatus = proposal.recStatus;
    fill(input);
}

TerminalDialog::TerminalDialog(const app::DatabaseConnection& db, const app::TerminalRecord& record,
                               NoticeFunction notice, QWidget* parent)
    : TerminalDialog(db, true, std::move(notice), parent) {
    fill(app::TerminalInputFromRecord(record));
    // S_OKClick reads this disabled state to send the focus to the serial instead of the number.
    m_id->setEnabled(false);
}

void TerminalDialog::buildControls() {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("终端管理"));

    auto* info = new QGroupBox(QStringLiteral("终端信息"), this);
    info->setObjectName(QStringLiteral("GroupBox1"));
    // Numbers are typed, never pasted with letters: the registry takes digits only.
    const auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // One validator serves both number fields. It is owned by the dialog, and "[0-9]*" also
    // accepts an empty field.
    m_id = NamedEdit("E_ID", info);
    m_id->setValidator(digits);
    m_serial = NamedEdit("E_SID", info);
    m_serial->setValidator(digits);
    m_name = NamedEdit("E_Name", info);
    // The list index is the floorId, 0 to 4, both when filling and when reading back.
    m_group = NamedList("E_Group",
                        {QStringLiteral("第1组"), QStringLiteral("第2组"), QStringLiteral("第3组"),
                         QStringLiteral("第4组"), QStringLiteral("第5组")},
                        info);
    // The list index is the recStatus, 0 to 2.
    m_status = NamedList(
        "E_ZT", {QStringLiteral("实际状态"), QStringLiteral("上班"), QStringLiteral("下班")}, info);
    auto* infoLayout = new QFormLayout(info);
    infoLayout->addRow(LabelFor(m_id, QStringLiteral("编号"), info), m_id);
    infoLayout->addRow(LabelFor(m_serial, QStringLiteral("机器序号"), info), m_serial);
    infoLayout->addRow(LabelFor(m_name, QStringLiteral("机器名称"), info), m_name);
    infoLayout->addRow(LabelFor(m_group, QStringLiteral("设备组"), info), m_group);
    infoLayout->addRow(LabelFor(m_status, QStringLiteral("考勤状态"), info), m_status);

    auto* link = new QGroupBox(QStringLiteral("通讯方式"), this);
    link->setObjectName(QStringLiteral("GroupBox2"));
    m_usb = new QRadioButton(QStringLiteral("USB"), link);
    m_usb->setObjectName(QStringLiteral("RB1"));
    m_network = new QRadioButton(QStringLiteral("网络"), link);
    m_network->setObjectName(QStringLiteral("RB2"));
    m_rs485 = new QRadioButton(QStringLiteral("RS485"), link);
    m_rs485->setObjectName(QStringLiteral("RB3"));
    m_ip = NamedEdit("E_IP", link);
    m_comPort = new QComboBox(link);
    m_comPort->setObjectName(QStringLiteral("E_Com2"));
    // Port n sits at index n - 1, which selectComPort and entry rely on.
    for (int port = 1; port <= kOfferedComPorts; ++port)
        m_comPort->addItem(ComPortName(port));
    auto* linkLayout = new QGridLayout(link);
    linkLayout->addWidget(m_usb, 0, 0);
    linkLayout->addWidget(m_network, 1, 0);
    linkLayout->addWidget(m_ip, 1, 1);
    linkLayout->addWidget(m_rs485, 2, 0);
    linkLayout->addWidget(m_comPort, 2, 1);
    // USB is the choice until fill checks another one.
    m_usb->setChecked(true);

    const DialogButtons buttons = MakeDialogButtons(this);
    m_ok = buttons.action;
    m_exit = buttons.exit;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(link);
    layout->addWidget(buttons.box);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only a click on the network choice refills the address; checking it from stored values
    // must not replace the stored address.
    connect(m_network, &QRadioButton::clicked, this, &TerminalDialog::RB2Click);
    connect(m_ok, &QPushButton::clicked, this, &TerminalDialog::S_OKClick);
}

// Checking the network button here does not emit clicked, so RB2Click does not run and the stored
// address stays. Only the chosen link's own field, address or port, is filled.
void TerminalDialog::fill(const app::TerminalInput& input) {
    m_id->setText(input.number);
    m_serial->setText(input.serial);
    m_name->setText(input.name);
    m_group->setCurrentIndex(input.floorId);
    m_status->setCurrentIndex(input.recStatus);
    switch (input.linkMode) {
    case app::kLinkModeNetwork:
        m_network->setChecked(true);
        m_ip->setText(input.ipAddress);
        break;
    case app::kLinkModeRs485:
        m_rs485->setChecked(true);
        selectComPort(input.comPort);
        break;
    default:
        m_usb->setChecked(true);
        break;
    }
}

// A port below 1 leaves the current selection, COM1 unless changed. For port 10 with 8 offered,
// COM9 and COM10 are added and index 9 is selected. Starting the loop at count + 1 keeps a
// repeated call from adding duplicates.
void TerminalDialog::selectComPort(int port) {
    if (port < 1)
        return;
    // Changing a terminal on a port beyond the offered ones must not move it to another port.
    for (int missing = m_comPort->count() + 1; missing <= port; ++missing)
        m_comPort->addItem(ComPortName(missing));
    m_comPort->setCurrentIndex(port - 1);
}

// The inverse of fill. The port is index + 1, and the address or port is set only for the link
// that uses it.
app::TerminalInput TerminalDialog::entry() const {
    app::TerminalInput input;
    input.number = m_id->text();
    input.serial = m_serial->text();
    input.name = m_name->text();
    input.floorId = m_group->currentIndex();
    input.recStatus = m_status->currentIndex();
    if (m_network->isChecked()) {
        input.linkMode = app::kLinkModeNetwork;
        input.ipAddress = m_ip->text();
    } else if (m_rs485->isChecked()) {
        input.linkMode = app::kLinkModeRs485;
        input.comPort = m_comPort->currentIndex() + 1;
    } else {
        input.linkMode = app::kLinkModeUsb;
    }
    return input;
}

// Needs a typed number to look up. An empty stored address leaves whatever address was already
// typed.
void TerminalDialog::RB2Click() {
    if (m_id->text().isEmpty())
        return;
    const QString address = app::StoredNetworkAddress(m_db, m_id->text());
    if (!address.isEmpty())
        m_ip->setText(address);
}

// On success the record as the registry stored it becomes what storedRecord returns.
void TerminalDialog::S_OKClick() {
    const app::TerminalInput input = entry();
    const app::RegistryResult result =
        m_changing ? app::ChangeTerminal(m_db, input) : app::AddTerminal(m_db, input);
    if (result.ok()) {
        m_stored = result.record;
        accept();
        return;
    }
    // A failed store keeps the dialog open with what was typed, so nothing is lost and the
    // administrator learns that the terminal was not saved.
    m_notice(this, app::RegistryMessage(result));
    // The serial takes the focus after BadSerial, or after Exists while changing. Otherwise the
    // number takes it, unless it is disabled: adding with Exists focuses the number field.
    const bool serialAtFault = result.outcome == app::RegistryOutcome::BadSerial ||
                               (m_changing && result.outcome == app::RegistryOutcome::Exists);
    (serialAtFault || !m_id->isEnabled() ? m_serial : m_id)->setFocus();
}

} // namespace tavrel::ui
