/*
 * Edits a list of bell ring times, each with a weekday mask, and hands it to the ScheduleWriter.
 * On first show the list is read from the machine-info file. It is then edited with the time
 * field, the seven day boxes and the add and delete buttons; clicking a row copies it back into
 * the editor. OK turns the rows into slots, using the end of the schedule read at load, and locks
 * the dialog until the writer's done callback runs. That callback then saves the rows to the file
 * and accepts. Each row holds its state in two places: the time text in column 0 and the mask as
 * user data in column 1.
 */
#include "settings/BellScheduleDialog.h"

#include "app/ActiveLanguage.h"
#include "app/DialogButtons.h"
#include "app/FormTexts.h"
#include "settings/BellDoorMessageParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {

constexpr char kFormName[] = "FrmSetRing";
constexpr int kTimeColumn = 0;
constexpr int kDaysColumn = 1;
constexpr int kLastHour = 23;
constexpr int kLastMinute = 59;

struct DayBox {
    const char* name;
    const char* caption;
    int bit; // in the weekday mask, Sunday 0
};
// Listed in box order from Monday to Sunday, while the bit places Sunday at 0. The default
// Monday-to-Friday boxes set bits 1 to 5, giving 2+4+8+16+32 = 62.
constexpr DayBox kDays[] = {{"CB1", "星期一", 1}, {"CB2", "星期二", 2}, {"CB3", "星期三", 3},
                            {"CB4", "星期四", 4}, {"CB5", "星期五", 5}, {"CB6", "星期六", 6},
                            {"CB7", "星期日", 0}};

// Looks up the text under this form's name, falling back to the built-in text.
QString FormText(const char* key, const char* defaultText) {
    return app::LangText(QString::fromLatin1(kFormName), QString::fromLatin1(key),
                         QString::fromUtf8(defaultText));
}

// The masked edit lets a digit be left out; a time is kept with two digits on either side.
// Nothing when it is incomplete or past 23:59, which no day has.
struct TypedTime {
    bool complete = false;
    bool valid = false;
    QString text;
};
// For example, "9:30" gives "09:30", which is complete and valid; "25:70" is complete but not
// valid; "12:3" has one minute digit and gives nothing.
TypedTime ReadTime(const QString& typed) {
    const QStringList parts = typed.split(QLatin1Char(':'));
    // The hour may have one or two digits; the minutes must have exactly two.
    if (parts.size() != 2 || parts[0].trimmed().isEmpty() || parts[1].trimmed().size() != 2)
        return {};
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts[0].trimmed().toInt(&hourOk);
    const int minute = parts[1].trimmed().toInt(&minuteOk);
    if (!hourOk || !minuteOk)
        return {};
    const QString text = QStringLiteral("%1:%2")
                             .arg(hour, 2, 10, QLatin1Char('0'))
                             .arg(minute, 2, 10, QLatin1Char('0'));
    // Complete whenever both parts parse. Validity is only the upper bounds, since the mask admits
    // digits only.
    return {true, hour <= kLastHour && minute <= kLastMinute, text};
}

} // namespace

BellScheduleDialog::BellScheduleDialog(settings::MachineInfoFile file, ScheduleWriter writer,
                                       NoticeFunction notice, Confirm confirm, QWidget* parent)
    : QDialog(parent), m_file(std::move(file)), m_writer(std::move(writer)),
      m_notice(NoticeOrDefault(std::move(notice))), m_confirm(std::move(confirm)) {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("设置打铃时间(适用于MK700)"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(2);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(true);
    QLabel* listLabel = BellDoorMessageCaption(this, m_list, QStringLiteral("打铃时间列表："));

    m_time = new QLineEdit(this);
    m_time->setObjectName(QStringLiteral("T_Ringtime"));
    // In Qt's mask syntax, 9 is an optional digit, 0 is a required digit, and "_" is the blank
    // shown.
    m_time->setInputMask(QStringLiteral("90:00;_"));
    m_time->setText(QStringLiteral("00:00"));
    QLabel* timeLabel = BellDoorMessageCaption(this, m_time, QStringLiteral("打铃时间："));

    auto* days = new QGridLayout;
    for (std::size_t i = 0; i < m_days.size(); ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kDays[i].caption), this);
        box->setObjectName(QString::fromLatin1(kDays[i].name));
        box->setChecked(kDays[i].bit >= 1 && kDays[i].bit <= 5); // Monday to Friday
        // Four boxes per row: Monday to Thursday on row 0, Friday to Sunday on row 1.
        days->addWidget(box, int(i) / 4, int(i) % 4);
        m_days[i] = box;
    }

    m_add = BellDoorMessageButton(this, "S_Add", QStringLiteral("增加(&A)"));
    m_delete = BellDoorMessageButton(this, "S_Del", QStringLiteral("删除(&D)"));
    const DialogButtons buttons = MakeDialogButtons(this);
    m_ok = buttons.action;
    m_exit = buttons.exit;
    // Enter after typing a time adds it; writing to the terminals takes a click on OK.
    m_ok->setDefault(false);
    m_ok->setAutoDefault(false);
    // Enter in the time field therefore adds a time instead of starting the write.
    m_add->setDefault(true);

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(timeLabel);
    editRow->addWidget(m_time);
    editRow->addStretch(1);
    auto* editButtons = new QHBoxLayout;
    editButtons->addStretch(1);
    editButtons->addWidget(m_add);
    editButtons->addWidget(m_delete);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(m_list, 1);
    layout->addLayout(editRow);
    layout->addLayout(days);
    layout->addLayout(editButtons);
    layout->addWidget(buttons.box);

    connect(m_add, &QPushButton::clicked, this, &BellScheduleDialog::S_AddClick);
    connect(m_delete, &QPushButton::clicked, this, &BellScheduleDialog::S_DelClick);
    connect(m_ok, &QPushButton::clicked, this, &BellScheduleDialog::S_OKClick);
    connect(m_list, &QTreeWidget::itemClicked, this, &BellScheduleDialog::ListView1Click);

    ApplyFormTexts(this, QString::fromLatin1(kFormName));
    // Set after ApplyFormTexts, with the column captions looked up under the form's own keys.
    m_list->setHeaderLabels({FormText("ListView1Column1.Caption", "打铃时间"),
                             FormText("ListView1Column2.Caption", "星期")});
    m_list->header()->resizeSections(QHeaderView::ResizeToContents);
}

void BellScheduleDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loaded only once, so a later show keeps the edited list instead of rereading the file.
    if (m_loaded)
        return;
    m_loaded = true;
    loadBellFile();
}

void BellScheduleDialog::loadBellFile() {
    const settings::SavedBellSchedule saved = m_file.readBellSchedule();
    // Kept until OK, where BellSlotsToWrite receives it with the new list.
    m_previousEnd = saved.previousEnd;
    m_list->clear();
    for (const settings::BellEntry& entry : saved.entries)
        addRow(entry);
}

void BellScheduleDialog::addRow(const settings::BellEntry& entry) {
    auto* row = new QTreeWidgetItem(m_list);
    row->setText(kTimeColumn, entry.time);
    row->setText(kDaysColumn, settings::WeekdayNames(entry.weekdays));
    // The mask is stored beside the day names, so entries and ListView1Click read the number
    // without parsing the text.
    row->setData(kDaysColumn, Qt::UserRole, entry.weekdays);
}

std::vector<settings::BellEntry> BellScheduleDialog::entries() const {
    std::vector<settings::BellEntry> list;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = m_list->topLevelItem(row);
        // Rows are returned in display order, which is also the order saved to the file.
        list.push_back({item->text(kTimeColumn), item->data(kDaysColumn, Qt::UserRole).toInt()});
    }
    return list;
}

int BellScheduleDialog::weekdayMask() const {
    int mask = 0;
    for (std::size_t i = 0; i < m_days.size(); ++i)
        if (m_days[i]->isChecked())
            mask |= 1 << kDays[i].bit;
    return mask;
}

void BellScheduleDialog::S_AddClick() {
    const TypedTime time = ReadTime(m_time->text());
    if (!time.complete)
        return;
    if (!time.valid) {
        // The terminal would take 25:70 and never ring at it.
        m_notice(this, FormText("TimeRefused", "打铃时间超出范围(00:00-23:59)！"));
        m_time->setFocus();
        return;
    }
    if (m_list->topLevelItemCount() >= settings::kBellSlotCount) {
        m_notice(this, MessageText("Msg90", QStringLiteral("最多只能设置30个打铃时间！")));
        return;
    }
    // Rows hold normalised text, so a typed "9:30" is found as "09:30".
    if (!m_list->findItems(time.text, Qt::MatchExactly, kTimeColumn).isEmpty()) {
        m_notice(this, MessageText("Msg91", QStringLiteral("该打铃时间设置重复！")));
        return;
    }
    addRow({time.text, weekdayMask()});
}

void BellScheduleDialog::ListView1Click() {
    const QTreeWidgetItem* row = m_list->currentItem();
    // There is no current row before any row has been clicked.
    if (!row)
        return;
    m_time->setText(row->text(kTimeColumn));
    const int mask = row->data(kDaysColumn, Qt::UserRole).toInt();
    for (std::size_t i = 0; i < m_days.size(); ++i)
        m_days[i]->setChecked((mask >> kDays[i].bit) & 1);
}

void BellScheduleDialog::S_DelClick() {
    QTreeWidgetItem* row = m_list->currentItem();
    // The current row can exist without being selected, and then nothing is deleted.
    if (!row || !row->isSelected())
        return;
    const QString question = MessageText("Msg98", QStringLiteral(" 确定要删除选择的打铃时间吗?"));
    // With no confirm callback, the row is deleted without asking.
    if (m_confirm && !m_confirm(question))
        return;
    delete row;
}

void BellScheduleDialog::reject() {
    // Esc and the title-bar close both come here, so neither closes the dialog during a write.
    if (!m_writing)
        QDialog::reject();
}

void BellScheduleDialog::S_OKClick() {
    // The lock is set before the writer is called, because the writer may call done at once. If
    // done ran first, the lock set after it would never be released.
    m_writing = true;
    m_ok->setEnabled(false);
    m_exit->setEnabled(false);
    // Rows are captured at the click, so the file gets the same list that was written to the
    // terminals.
    const std::vector<settings::BellEntry> list = entries();
    // The dialog may be destroyed before done runs; the guard then makes the callback do nothing.
    const QPointer<BellScheduleDialog> self(this);
    m_writer(settings::BellSlotsToWrite(list, m_previousEnd), [self, list] {
        if (!self)
            return;
        self->m_writing = false;
        self->m_ok->setEnabled(true);
        self->m_exit->setEnabled(true);
        // Kept even when no terminal took it: the file is what the dialog shows next time.
        if (!self->m_file.writeBellSchedule(list))
            qWarning("the bell schedule cannot be written to %s", qPrintable(self->m_file.path()));
        // The dialog closes even when the file could not be written; the failure goes only to the
        // log.
        self->accept();
    });
}

} // namespace tavrel::ui
