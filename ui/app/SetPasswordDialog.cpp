/*
 * Builds a fixed-size dialog with three masked fields for the old, new and repeated administrator
 * password, and on OK checks them in order before storing the new one. The old one must equal the
 * settings' AdminPwd, the new one must equal its repetition, and the password file under the
 * program folder must be written. Each failure shows a notice, puts the focus in the field to
 * retype and leaves the dialog open. The in-memory setting changes, and the dialog accepts, only
 * once all three checks pass.
 */
#include "app/SetPasswordDialog.h"

#include "app/DialogButtons.h"
#include "app/FormTexts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel::ui {

namespace {

constexpr char kFormName[] = "FrmSetPwd";

} // namespace

SetPasswordDialog::SetPasswordDialog(app::SystemSettings& settings, QString programFolder,
                                     NoticeFunction notice, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_programFolder(std::move(programFolder)),
      m_notice(NoticeOrDefault(std::move(notice))) {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("修改管理密码"));

    auto* fields = new QFormLayout;
    // Each field gets a label named "Lbl_" plus the field's name, as its buddy, so that both can
    // be found by name; input is hidden and capped at kMaxPasswordLength (50) characters.
    const auto add = [&](const char* name, const QString& label) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setEchoMode(QLineEdit::Password);
        field->setMaxLength(kMaxPasswordLength);
        auto* caption = new QLabel(label, this);
        caption->setObjectName(QStringLiteral("Lbl_") + field->objectName());
        caption->setBuddy(field);
        fields->addRow(caption, field);
        return field;
    };
    m_oldPassword = add("OldPass", QStringLiteral("旧密码:"));
    m_newPassword = add("NewPass", QStringLiteral("新密码:"));
    m_repeated = add("RePass", QStringLiteral("重复新密码:"));

    const DialogButtons buttons = MakeDialogButtons(this);
    m_ok = buttons.action;
    m_exit = buttons.exit;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons.box);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &SetPasswordDialog::S_OKClick);

    // Runs after every named child exists, so that the lookup by form name reaches them all.
    ApplyFormTexts(this, QString::fromLatin1(kFormName));
}

void SetPasswordDialog::S_OKClick() {
    if (m_oldPassword->text() != m_settings.AdminPwd) {
        m_notice(this, MessageText("Msg87", QStringLiteral("旧密码输入不正确，请重新输入！")));
        m_oldPassword->setFocus();
        return;
    }
    if (m_newPassword->text() != m_repeated->text()) {
        m_notice(this, MessageText("Msg88",
                                   QStringLiteral("输入的新密码和确认密码不一致，请重新输入！")));
        m_newPassword->setFocus();
        return;
    }
    // The running program takes the new password only once the file holds it; otherwise the
    // next start would still ask for the old one.
    if (!app::SavePassword(m_programFolder, m_newPassword->text())) {
        m_notice(this, MessageText("SettingsNotSaved",
                                   QStringLiteral("参数未能保存到 RIRuzuz.dat，请检查程序目录！")));
        m_newPassword->setFocus();
        return;
    }
    m_settings.AdminPwd = m_newPassword->text();
    m_notice(this, MessageText("Msg89", QStringLiteral("管理员密码修改成功！")));
    accept();
}

} // namespace tavrel::ui
