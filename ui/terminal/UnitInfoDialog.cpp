/*
 * Shows seven read-only fields, for a terminal's record counts and its firmware version, filled
 * from readings that the reader delivers. The first show starts a reading by itself, and the Get
 * button starts more. Each reading clears the fields and disables Get until showUnitInfo receives
 * the result; showUnitInfo enables Get again and either fills the fields or shows Msg139. Results
 * come back through a QPointer, so a dialog closed in the meantime is never touched.
 */
#include "terminal/UnitInfoDialog.h"

#include "app/DialogButtons.h"
#include "app/FormTexts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel::ui {

namespace {

constexpr char kFormName[] = "FrmUnitInfo";
// For this device type, the fingerprint field and its label are shown disabled.
constexpr qint32 kDeviceTypeWithoutFingerprints = 1;

} // namespace

UnitInfoDialog::UnitInfoDialog(UnitInfoReader reader, qint32 deviceType, NoticeFunction notice,
                               QWidget* parent)
    : QDialog(parent), m_reader(std::move(reader)), m_notice(NoticeOrDefault(std::move(notice))) {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("终端信息"));
    auto* fields = new QFormLayout;
    // Each field gets a label named "Lbl_" followed by the field's name, for example
    // "Lbl_E_Users", with the field as its buddy. m_fields collects the fields so that S_GetClick
    // can clear them all.
    const auto add = [&](const char* name, const QString& label) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setReadOnly(true);
        auto* caption = new QLabel(label, this);
        caption->setObjectName(QStringLiteral("Lbl_") + field->objectName());
        caption->setBuddy(field);
        fields->addRow(caption, field);
        m_fields.push_back(field);
        return field;
    };
    m_users = add("E_Users", QStringLiteral("员工数："));
    m_fingers = add("E_Fingers", QStringLiteral("指纹数："));
    m_passwords = add("E_Passwords", QStringLiteral("密码数："));
    m_cards = add("E_Cards", QStringLiteral("卡数："));
    m_newRecords = add("E_NewRecords", QStringLiteral("新记录数："));
    m_allRecords = add("E_AllRecords", QStringLiteral("总记录数："));
    m_firmware = add("E_Firmware", QStringLiteral("固件版本："));

    // MakeDialogButtons gives an action button and an exit button; only the action button is
    // connected in this file.
    const DialogButtons buttons = MakeDialogButtons(this, "S_Get", QStringLiteral("获取(&O)"));
    m_get = buttons.action;
    m_exit = buttons.exit;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons.box);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_get, &QPushButton::clicked, this, &UnitInfoDialog::S_GetClick);

    ApplyFormTexts(this, QString::fromLatin1(kFormName));
    // The check is made after ApplyFormTexts, so the disabled state stands whatever the form texts
    // contain.
    if (deviceType == kDeviceTypeWithoutFingerprints) {
        m_fingers->setEnabled(false);
        if (QWidget* label = fields->labelForField(m_fingers))
            label->setEnabled(false);
    }
}

void UnitInfoDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show; m_shown makes the automatic reading happen only on the first
    // one.
    if (m_shown)
        return;
    m_shown = true;
    S_GetClick();
}

void UnitInfoDialog::S_GetClick() {
    // Clearing first means that a failed reading leaves no old values on screen.
    for (QLineEdit* field : m_fields)
        field->clear();
    // One reading at a time: the link serves one exchange.
    m_get->setEnabled(false);
    QPointer<UnitInfoDialog> self(this);
    m_reader([self](const std::optional<terminal::UnitInfo>& info) {
        if (self)
            self->showUnitInfo(info);
    });
}

void UnitInfoDialog::showUnitInfo(const std::optional<terminal::UnitInfo>& info) {
    m_get->setEnabled(true);
    // After a failed reading the fields stay empty, as S_GetClick left them.
    if (!info) {
        m_notice(this, MessageText("Msg139", QStringLiteral("获取终端信息失败！")));
        return;
    }
    const protocol::RecordCounts& counts = info->counts;
    m_users->setText(QString::number(counts.UserCount));
    m_fingers->setText(QString::number(counts.FingerprintCount));
    m_passwords->setText(QString::number(counts.PasswordCount));
    m_cards->setText(QString::number(counts.CardCount));
    m_newRecords->setText(QString::number(counts.NewRecordCount));
    m_allRecords->setText(QString::number(counts.RecordCount));
    m_firmware->setText(info->firmware);
}

} // namespace tavrel::ui
