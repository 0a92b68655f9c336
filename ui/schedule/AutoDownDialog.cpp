/*
 * Edits the scheduled-download setting: a checkbox that turns it on, and a read-only list of
 * times. The list grows only through the time editor and the add button, and empties only through
 * the clear button. The constructor builds and wires the widgets, then loads the stored setting
 * through FormShow, which also greys the time group to match the checkbox. Adding goes through
 * monitoring::AddScheduleTime, which can refuse a time as already listed or the list as full. OK
 * stores the pair with the company name, emits saved and closes; if the store fails, the dialog
 * stays open.
 */
#include "AutoDownDialog.h"

#include "app/ActiveLanguage.h"
#include "app/DialogButtons.h"
#include "app/FormTexts.h"
#include "monitoring/ScheduleSettingSave.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {

// The category name is the same as the one in ScheduleCommands.cpp, so one logging rule covers
// both files.
Q_LOGGING_CATEGORY(lcAutoDown, "tavrel.ui.schedule")

constexpr char kFormName[] = "FrmAutoDown";

} // namespace

TFrmAutoDown::TFrmAutoDown(const app::DatabaseConnection& database, NoticeFunction notice,
                           QWidget* parent)
    : QDialog(parent), m_database(database), m_notice(NoticeOrDefault(std::move(notice))) {
    // The object name and the form name given to ApplyFormTexts in FormShow both come from
    // kFormName.
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("定时下载考勤记录"));

    m_enabled = new QCheckBox(QStringLiteral("启用定时下载"), this);
    m_enabled->setObjectName(QStringLiteral("CB1"));
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_times = new QLineEdit(m_group);
    m_times->setObjectName(QStringLiteral("E_Time"));
    // Read-only, so the text only ever holds what AddScheduleTime produced or nothing after a
    // clear.
    m_times->setReadOnly(true);
    // The sample holds five times with their separators, so the field is wide enough for a full
    // list.
    m_times->setMinimumWidth(
        m_times->fontMetrics().horizontalAdvance(QStringLiteral("00:00;00:00;00:00;00:00;00:00 ")));
    m_time = new QTimeEdit(m_group);
    m_time->setObjectName(QStringLiteral("S_Time"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_add = new QPushButton(QStringLiteral("增加"), m_group);
    m_add->setObjectName(QStringLiteral("S_Add"));
    m_clear = new QPushButton(QStringLiteral("清除时间"), m_group);
    m_clear->setObjectName(QStringLiteral("S_Clear"));
    // The field must already have its object name, because the caption's name is built from it.
    // The buddy lets the caption's mnemonic move focus to the field.
    const auto label = [this](QWidget* field, const QString& text) {
        auto* caption = new QLabel(text, m_group);
        caption->setObjectName(QStringLiteral("Lbl_") + field->objectName());
        caption->setBuddy(field);
        return caption;
    };
    auto* fields = new QGridLayout(m_group);
    fields->addWidget(label(m_times, QStringLiteral("定时下载的时间：")), 0, 0);
    // The list spans columns 1 and 2 and the buttons sit in column 3, so column 2 of the second
    // row stays empty.
    fields->addWidget(m_times, 0, 1, 1, 2);
    fields->addWidget(m_clear, 0, 3);
    fields->addWidget(label(m_time, QStringLiteral("时间：")), 1, 0);
    fields->addWidget(m_time, 1, 1);
    fields->addWidget(m_add, 1, 3);

    const DialogButtons buttons = MakeDialogButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_enabled);
    layout->addWidget(m_group);
    layout->addWidget(buttons.box);
    // The dialog keeps its size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_enabled, &QCheckBox::toggled, this, &TFrmAutoDown::CB1Click);
    connect(m_add, &QPushButton::clicked, this, &TFrmAutoDown::S_AddClick);
    connect(m_clear, &QPushButton::clicked, this, &TFrmAutoDown::S_ClearClick);
    connect(buttons.action, &QPushButton::clicked, this, &TFrmAutoDown::S_OKClick);
    // Runs last because it uses m_enabled, m_times and m_group, which must already exist.
    FormShow();
}

void TFrmAutoDown::FormShow() {
    ApplyFormTexts(this, QString::fromLatin1(kFormName));
    // With no stored setting, the box is left unchecked and the list empty.
    const auto setting = monitoring::ReadScheduleSetting(m_database);
    m_enabled->setChecked(setting && setting->enabled);
    m_times->setText(setting ? setting->times : QString());
    // Called directly because setChecked emits toggled only on a change. With the checkbox staying
    // unchecked, no signal would come, and the group would stay enabled.
    CB1Click();
}

void TFrmAutoDown::CB1Click() {
    m_group->setEnabled(m_enabled->isChecked());
}

void TFrmAutoDown::S_AddClick() {
    // A copy is edited; the field takes it only in the Added case, so a refused time leaves the
    // list as it was.
    QString times = m_times->text();
    switch (monitoring::AddScheduleTime(times, m_time->time())) {
    case monitoring::TimeAddition::ListFull:
        m_notice(this, MessageText("Msg105", QStringLiteral("最多只能设置5个时间！")));
        return;
    case monitoring::TimeAddition::AlreadyListed:
        m_notice(this, MessageText("Msg106", QStringLiteral("该时间已经存在！")));
        return;
    case monitoring::TimeAddition::Added:
        m_times->setText(times);
        return;
    }
}

void TFrmAutoDown::S_ClearClick() {
    m_times->clear();
}

void TFrmAutoDown::S_OKClick() {
    // An enabled schedule needs at least one time. A disabled schedule may be saved with an empty
    // list.
    if (m_enabled->isChecked() && m_times->text().isEmpty()) {
        m_notice(this, MessageText("Msg107", QStringLiteral("需要输入定时下载的时间！")));
        return;
    }
    // The company name comes from the language resource, with the built-in text as fallback, and
    // is stored along with the setting.
    const QString company = app::LangText(QStringLiteral("Resource"), QStringLiteral("DeptName"),
                                          QStringLiteral("总公司"));
    QString error;
    if (!monitoring::SaveScheduleSetting(m_database, {m_enabled->isChecked(), m_times->text()},
                                         company, &error)) {
        // The dialog stays open after the error, so OK can be pressed again.
        qCWarning(lcAutoDown) << "the schedule was not stored:" << error;
        m_notice(this,
                 MessageText("ScheduleNotSaved", QStringLiteral("定时下载设置未能保存到数据库！")) +
                     QLatin1Char('\n') + error);
        return;
    }
    // Emitted before the notice and accept, so the schedule is reloaded while the dialog still
    // exists.
    emit saved();
    m_notice(this, MessageText("Msg108", QStringLiteral("定时下载设置完成！")));
    accept();
}

} // namespace tavrel::ui
