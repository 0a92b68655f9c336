/*
 * Builds the terminal parameters form from line edits and combo boxes, recorded in m_rows in form
 * order, m_labels by field and m_fields by ParameterField. Three fields are hidden, and the rest
 * are laid out in two label and field column pairs. showParameters fills every widget and unlocks
 * OK. parameters reads them back, and S_OKClick checks them with CheckParameters before handing
 * them to the writer. Combo boxes store their choice count in a property, so Select and IndexOf
 * can show and return an out-of-range value unchanged. The device type disables fields, and
 * followWiegandMode enables the area code edit only in fixed-area mode.
 */
#include "settings/ParametersDialog.h"

#include "app/DialogButtons.h"
#include "app/FormTexts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tavrel::ui {

namespace {

using settings::ParameterField;
using settings::TerminalParameters;

// Used as the object name and as the ApplyFormTexts key.
constexpr char kFormName[] = "FrmSet";
constexpr int kFixedAreaCodeMode = 2; // "固定韦根区号 韦根": the only mode that uses the area code
// Shown rows 0 to 6 go into columns 0 and 1, and later ones into columns 2 and 3.
constexpr int kRowsInFirstColumn = 7;       // of the shown ones
constexpr int kReportedPasswordDigits = 15; // the digit count travels in four bits
// The largest byte value, 255, has three digits.
constexpr int kByteDigits = 3;
// Three bytes reach 16777215, which has eight digits.
constexpr int kRecordAlarmDigits = 8; // three bytes

// Shared by the four switch lists, where the item index is the value: 0 and 1.
const QStringList kOffOn{QStringLiteral("禁用"), QStringLiteral("启用")};

// An absent value shows as an empty edit.
QString NumberText(const std::optional<int>& value) {
    return value ? QString::number(*value) : QString();
}

// An empty edit goes back as absent rather than as 0.
std::optional<int> NumberOf(const QLineEdit* edit) {
    if (edit->text().isEmpty())
        return std::nullopt;
    return edit->text().toInt();
}

// Lists hold their choices in the order of the values; a value beyond them gets an item of
// its own showing the number, so that the list shows what was read and hands it back as it is.
constexpr char kChoiceCount[] = "choiceCount";

// Removes the item added by an earlier call first, so repeated loads do not pile up items.
// Example: with 3 choices, value 5 adds an item "5" with data 5 and selects index 3. A later value
// of 1 removes that item and selects index 1.
void Select(QComboBox* list, int value) {
    const int choices = list->property(kChoiceCount).toInt();
    while (list->count() > choices)
        list->removeItem(list->count() - 1);
    if (value < 0 || value >= choices)
        list->addItem(QString::number(value), value);
    list->setCurrentIndex(value >= 0 && value < choices ? value : choices);
}

int IndexOf(const QComboBox* list) {
    // currentIndex is -1 for an empty list, which is treated as index 0.
    const int index = std::max(list->currentIndex(), 0);
    // The extra item returns its stored number, so 5 in the example above goes back as 5.
    return index < list->property(kChoiceCount).toInt() ? index : list->itemData(index).toInt();
}

} // namespace

ParametersDialog::ParametersDialog(qint32 deviceType, Writer writer, NoticeFunction notice,
                                   QWidget* parent)
    : QDialog(parent), m_writer(std::move(writer)), m_notice(NoticeOrDefault(std::move(notice))),
      m_deviceType(deviceType), m_grid(new QGridLayout) {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("终端参数设置"));

    // A reported password has up to 15 digits, a byte 3, the record alarm 8.
    m_pass = addEdit("E_pass", "通讯密码(0-999999)：", kReportedPasswordDigits);
    m_sleep = addEdit("E_Sleep", "休眠时间(0-250 分钟)：", kByteDigits);
    m_volume = addEdit("E_vol", "音量(0-5)：", kByteDigits);
    m_language =
        addList("E_language", "语言：",
                {QStringLiteral("中文简体"), QStringLiteral("中文繁体"), QStringLiteral("英语"),
                 QStringLiteral("法语"), QStringLiteral("西班牙语"), QStringLiteral("葡萄牙语")});
    m_dateFormat = addList(
        "E_DTFormat", "日期显示格式：",
        {QStringLiteral("yy-mm-dd"), QStringLiteral("mm/dd/yy"), QStringLiteral("dd/mm/yy")});
    m_timeFormat = addList("E_TTFormat", "时间显示格式：",
                           {QStringLiteral("24 小时制"), QStringLiteral("12 小时制")});
    m_precision = addList("E_ver", "比对精度：",
                          {QStringLiteral("普通"), QStringLiteral("良好"), QStringLiteral("精确")});
    m_record = addEdit("E_Record", "记录报警阈值(0-5000)：", kRecordAlarmDigits);
    m_space = addEdit("E_Space", "重复考勤的时间间隔(0-250 分钟)：", kByteDigits);
    m_workCode = addList("E_Workcode", "工种码提示(适用于MK700)：", kOffOn);
    m_realTime = addList("E_RealTime", "实时监控：", kOffOn);
    m_ring = addList("E_Ring", "打铃功能(适用于MK700)：", kOffOn);
    m_update = addList("E_Update", "智能更新指纹模板：", kOffOn);
    m_wiegand = addList("E_Wiegand", "韦根模式：",
                        {QStringLiteral("韦根26"), QStringLiteral("Qorv 韦根"),
                         QStringLiteral("固定韦根区号 韦根")});
    m_wiegandArea = addEdit("E_wghead", "固定韦根区号(0-254)：", kByteDigits);
    m_lockTime = addEdit("E_Locktime", "锁控延时(0-15 秒)：", kByteDigits);

    // Maps each ParameterField to its widget, so a refusal in S_OKClick can focus the widget.
    m_fields = {
        {ParameterField::Password, m_pass},           {ParameterField::SleepTime, m_sleep},
        {ParameterField::Volume, m_volume},           {ParameterField::Language, m_language},
        {ParameterField::DateFormat, m_dateFormat},   {ParameterField::TimeFormat, m_timeFormat},
        {ParameterField::Precision, m_precision},     {ParameterField::RecordAlarm, m_record},
        {ParameterField::RepeatInterval, m_space},    {ParameterField::WorkCode, m_workCode},
        {ParameterField::RealTime, m_realTime},       {ParameterField::Bell, m_ring},
        {ParameterField::TemplateUpdate, m_update},   {ParameterField::WiegandMode, m_wiegand},
        {ParameterField::WiegandArea, m_wiegandArea}, {ParameterField::LockDelay, m_lockTime}};

    // Settings the terminals keep but the administrator does not change here: not laid out.
    const QList<QWidget*> hidden{m_pass, m_language, m_realTime};
    // The label is hidden too, looked up in m_labels, which addRow fills.
    for (QWidget* field : hidden) {
        field->setVisible(false);
        m_labels[field]->setVisible(false);
    }
    // Counts only visible rows, so hidden ones leave no gap. The 13 shown rows fill rows 0 to 6 on
    // the left and rows 0 to 5 on the right.
    int shown = 0;
    for (const auto& [label, field] : m_rows) {
        if (hidden.contains(field))
            continue;
        const int column = shown < kRowsInFirstColumn ? 0 : 2;
        const int row = shown < kRowsInFirstColumn ? shown : shown - kRowsInFirstColumn;
        m_grid->addWidget(label, row, column, Qt::AlignRight);
        m_grid->addWidget(field, row, column + 1);
        ++shown;
    }

    m_default = new QPushButton(QStringLiteral("显示默认设置"), this);
    m_default->setObjectName(QStringLiteral("S_default"));
    // Keeps the button from becoming the default when it has focus, so Enter does not load the
    // defaults.
    m_default->setAutoDefault(false);
    const DialogButtons buttons = MakeDialogButtons(this);
    m_ok = buttons.action;
    // Stays disabled until showParameters has run, so nothing is written before values are shown.
    m_ok->setEnabled(false);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_default);
    buttonRow->addStretch(1);
    buttonRow->addWidget(buttons.box);

    m_source = new QLabel(this);
    m_source->setObjectName(QStringLiteral("L_Source"));
    // Hidden until showParameters gets a non-empty source.
    m_source->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_source);
    layout->addLayout(m_grid);
    layout->addLayout(buttonRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_default, &QPushButton::clicked, this, &ParametersDialog::S_defaultClick);
    connect(m_ok, &QPushButton::clicked, this, &ParametersDialog::S_OKClick);
    // Keeps the area code edit in step with every change of the Wiegand mode.
    connect(m_wiegand, &QComboBox::currentIndexChanged, this, &ParametersDialog::followWiegandMode);

    ApplyFormTexts(this, QString::fromLatin1(kFormName));

    // Types 1 to 3 each disable a fixed set of fields with their labels; any other value leaves
    // every field enabled.
    switch (m_deviceType) {
    case 1:
        disableWithLabel(m_update);
        break;
    case 2:
        disableWithLabel(m_workCode);
        disableWithLabel(m_ring);
        break;
    case 3:
        for (QWidget* field :
             {static_cast<QWidget*>(m_workCode), static_cast<QWidget*>(m_ring),
              static_cast<QWidget*>(m_wiegand), static_cast<QWidget*>(m_wiegandArea),
              static_cast<QWidget*>(m_lockTime)})
            disableWithLabel(field);
        break;
    default:
        break;
    }
    // Applies the initial state: the list starts at index 0, so the area code edit starts
    // disabled.
    followWiegandMode();
}

QLineEdit* ParametersDialog::addEdit(const char* name, const char* label, int digits) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(digits);
    // Digits only, as the terminal takes them.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), edit));
    auto* caption = new QLabel(QString::fromUtf8(label), this);
    // The label takes the field's name with a prefix, for example Lbl_E_Sleep.
    caption->setObjectName(QStringLiteral("Lbl_") + edit->objectName());
    addRow(caption, edit);
    return edit;
}

QComboBox* ParametersDialog::addList(const char* name, const char* label,
                                     const QStringList& items) {
    auto* list = new QComboBox(this);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    // Stores the count of real choices, so that Select and IndexOf can tell them from the extra
    // numeric item.
    list->setProperty(kChoiceCount, int(items.size()));
    auto* caption = new QLabel(QString::fromUtf8(label), this);
    caption->setObjectName(QStringLiteral("Lbl_") + list->objectName());
    addRow(caption, list);
    return list;
}

void ParametersDialog::addRow(QLabel* label, QWidget* field) {
    // The buddy makes the label's mnemonic move focus to the field.
    label->setBuddy(field);
    m_labels[field] = label;
    // Keeps the order of the add calls, which the layout loop in the constructor follows.
    m_rows.emplace_back(label, field);
}

void ParametersDialog::disableWithLabel(QWidget* field) {
    field->setEnabled(false);
    // Only fields added through addRow have a label in m_labels.
    m_labels[field]->setEnabled(false);
}

void ParametersDialog::followWiegandMode() {
    const bool fixedArea =
        m_wiegand->currentIndex() == kFixedAreaCodeMode && m_wiegand->isEnabled();
    m_wiegandArea->setEnabled(fixedArea);
}

void ParametersDialog::showParameters(const TerminalParameters& p, const QString& source) {
    // An empty source keeps the earlier text, so loading defaults keeps the line saying where the
    // values came from.
    if (!source.isEmpty()) {
        m_source->setText(source);
        m_source->setVisible(true);
    }
    // The hidden fields are filled too, so parameters hands them back as they were read.
    m_pass->setText(p.password);
    m_sleep->setText(NumberText(p.sleepMinutes));
    m_volume->setText(NumberText(p.volume));
    Select(m_language, p.language);
    Select(m_dateFormat, p.dateFormat);
    Select(m_timeFormat, p.timeFormat);
    Select(m_precision, p.precision);
    m_record->setText(NumberText(p.recordAlarm));
    m_space->setText(NumberText(p.repeatMinutes));
    Select(m_workCode, p.workCode);
    Select(m_realTime, p.realTime);
    Select(m_ring, p.bell);
    Select(m_update, p.templateUpdate);
    Select(m_wiegand, p.wiegandMode);
    m_wiegandArea->setText(NumberText(p.wiegandArea));
    m_lockTime->setText(NumberText(p.lockSeconds));
    // Select does not emit a change when the index stays the same, so the area code state is
    // applied here directly.
    followWiegandMode();
    m_loaded = true;
    m_ok->setEnabled(true);
}

TerminalParameters ParametersDialog::parameters() const {
    TerminalParameters p;
    p.password = m_pass->text();
    p.sleepMinutes = NumberOf(m_sleep);
    p.volume = NumberOf(m_volume);
    p.language = IndexOf(m_language);
    p.dateFormat = IndexOf(m_dateFormat);
    p.timeFormat = IndexOf(m_timeFormat);
    p.precision = IndexOf(m_precision);
    p.recordAlarm = NumberOf(m_record);
    p.repeatMinutes = NumberOf(m_space);
    p.workCode = IndexOf(m_workCode);
    p.realTime = IndexOf(m_realTime);
    p.bell = IndexOf(m_ring);
    p.templateUpdate = IndexOf(m_update);
    p.wiegandMode = IndexOf(m_wiegand);
    p.wiegandArea = NumberOf(m_wiegandArea);
    p.lockSeconds = NumberOf(m_lockTime);
    return p;
}

void ParametersDialog::S_defaultClick() {
    // Defaults do not count as loaded: before real values arrive, OK stays disabled after showing
    // them.
    const bool loaded = m_loaded;
    showParameters(settings::ButtonDefaultParameters());
    m_loaded = loaded;
    m_ok->setEnabled(m_loaded);
}

void ParametersDialog::S_OKClick() {
    // Guards calls to the slot that do not go through the disabled button.
    if (!m_loaded)
        return;
    const TerminalParameters values = parameters();
    if (const auto refusal = settings::CheckParameters(values)) {
        m_notice(this, settings::ParameterRefusalText(*refusal));
        // A field with no widget, or a hidden one, gets only the notice and no focus.
        if (QWidget* field = m_fields[refusal->field]; field && field->isVisible())
            field->setFocus();
        return;
    }
    // Disabled while the write runs, so OK cannot start a second batch.
    m_ok->setEnabled(false);
    QPointer<ParametersDialog> self(this);
    // If the dialog is destroyed before the write ends, self is null and done does nothing.
    const bool started = m_writer(values, [self] {
        if (!self)
            return;
        self->m_ok->setEnabled(true);
        self->accept();
    });
    // If the writer did not start, done will not be called, so OK is re-enabled here.
    if (!started)
        m_ok->setEnabled(true);
}

} // namespace tavrel::ui
