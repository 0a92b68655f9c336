/*
 * Shows the communication time-outs and three on/off switches held in a shared SystemSettings, and
 * writes them back only once they have been saved to the program folder. The constructor builds
 * every widget through three local lambdas that also give each one an object name, lays them out,
 * applies the form texts and then fills the widgets from the settings. S_OKClick parses both
 * time-out edits and stops at the first one rejected. It then saves a changed copy and, only after
 * the save succeeds, replaces the shared settings and emits a signal for each of the two fields
 * whose change the owner has to act on.
 */
#include "app/BaseSettingsDialog.h"

#include "app/DialogButtons.h"
#include "app/FormTexts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tavrel::ui {

namespace {

// Used both as the dialog's object name and as the form key passed to ApplyFormTexts.
constexpr char kFormName[] = "FrmBaseSet";
// Only the count of characters is limited here: a one-digit edit still accepts 0 or 9, so the
// range itself is left to the parse in S_OKClick.
constexpr int kComTimeoutDigits = 1; // 1..5
constexpr int kNetTimeoutDigits = 2; // 1..20

} // namespace

BaseSettingsDialog::BaseSettingsDialog(app::SystemSettings& settings, QString programFolder,
                                       NoticeFunction notice, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_programFolder(std::move(programFolder)),
      m_notice(NoticeOrDefault(std::move(notice))) {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("基本参数设置"));

    auto* group = new QGroupBox(QStringLiteral("基本参数"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // A single validator serves both edits and is owned by the dialog. It accepts digits only, and
    // the empty string too, so an empty edit can still reach S_OKClick.
    const auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    const auto edit = [&](const char* name, int digitCount) {
        auto* field = new QLineEdit(group);
        field->setObjectName(QString::fromLatin1(name));
        field->setMaxLength(digitCount);
        field->setValidator(digits);
        return field;
    };
    const auto label = [&](QWidget* field, const QString& text) {
        auto* caption = new QLabel(text, group);
        // Gives the label a name derived from its field, e.g. "Lbl_E_ComOut" for E_ComOut. Setting
        // the buddy makes the label's mnemonic move focus to that field.
        caption->setObjectName(QStringLiteral("Lbl_") + field->objectName());
        caption->setBuddy(field);
        return caption;
    };
    const auto check = [&](const char* name, const QString& text) {
        auto* box = new QCheckBox(text, group);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    m_comTimeout = edit("E_ComOut", kComTimeoutDigits);
    m_netTimeout = edit("E_NetOut", kNetTimeoutDigits);
    m_autoDisconnect = check("CB1", QStringLiteral("通讯失败时，自动退出当前通讯操作"));
    m_speech = check("CB2", QStringLiteral("实时监控时，语音提示\"部门 姓名\""));
    m_autoDelete = check("CB3", QStringLiteral("下载记录完成后自动清除"));
    auto* fields = new QFormLayout(group);
    fields->addRow(label(m_comTimeout, QStringLiteral("串口通讯超时时间(1-5)秒：")), m_comTimeout);
    fields->addRow(label(m_netTimeout, QStringLiteral("网络通讯超时时间(1-20)秒：")), m_netTimeout);
    fields->addRow(m_autoDisconnect);
    fields->addRow(m_speech);
    fields->addRow(m_autoDelete);

    const DialogButtons buttons = MakeDialogButtons(this);
    m_ok = buttons.action;
    m_exit = buttons.exit;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons.box);
    // Fixes the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only the action button gets a slot here.
    connect(m_ok, &QPushButton::clicked, this, &BaseSettingsDialog::S_OKClick);

    // Called once every widget exists and has its object name, and before the values are filled
    // in.
    ApplyFormTexts(this, QString::fromLatin1(kFormName));
    m_comTimeout->setText(QString::number(m_settings.COM_RespTimeout));
    m_netTimeout->setText(QString::number(m_settings.NET_RespTimeout));
    m_autoDisconnect->setChecked(m_settings.AutoDisconnect);
    m_speech->setChecked(m_settings.EnableTTS);
    m_autoDelete->setChecked(m_settings.AutoDelRec);
}

void BaseSettingsDialog::S_OKClick() {
    // An empty optional means the text was rejected. Focus goes to that edit and the dialog stays
    // open without saving anything.
    const auto comTimeout = app::ComTimeoutFromEdit(m_comTimeout->text());
    if (!comTimeout) {
        m_comTimeout->setFocus();
        return;
    }
    const auto netTimeout = app::NetTimeoutFromEdit(m_netTimeout->text());
    if (!netTimeout) {
        m_netTimeout->setFocus();
        return;
    }
    // The dialog edits a copy, so when the save fails the shared settings, and so the running
    // program, keep their old values.
    app::SystemSettings changed = m_settings;
    changed.COM_RespTimeout = *comTimeout;
    changed.NET_RespTimeout = *netTimeout;
    changed.AutoDisconnect = m_autoDisconnect->isChecked();
    changed.EnableTTS = m_speech->isChecked();
    changed.AutoDelRec = m_autoDelete->isChecked();
    if (!app::SaveBaseSettings(m_programFolder, changed)) {
        m_notice(this, MessageText("SettingsNotSaved",
                                   QStringLiteral("参数未能保存到 RIRuzuz.dat，请检查程序目录！")));
        return;
    }
    // Both comparisons have to come before the assignment below, because after it the old and new
    // values are equal.
    const bool speechChanged = changed.EnableTTS != m_settings.EnableTTS;
    const bool netTimeoutChangedNow = changed.NET_RespTimeout != m_settings.NET_RespTimeout;
    m_settings = changed;
    if (speechChanged)
        emit speechSwitched(changed.EnableTTS);
    if (netTimeoutChangedNow)
        emit netTimeoutChanged(changed.NET_RespTimeout);
    m_notice(this, MessageText("Msg112", QStringLiteral("基本参数设置完成！")));
    // The dialog closes as accepted only on this path, after a successful save.
    accept();
}

} // namespace tavrel::ui
