/*
 * Edits the door time zones and door groups kept in a MachineInfoFile, one number at a time.
 * Choosing a zone number loads that zone's per-day start and end times from the file into the time
 * pickers, and choosing a group number loads the group's zone numbers into its lists. Each apply
 * button hands what the controls show to the matching writer and, once the writer calls back,
 * writes that same value to the file. While a write is pending, m_writing disables the apply and
 * exit buttons and makes reject do nothing.
 */
#include "settings/DoorAccessDialog.h"

#include "app/FormTexts.h"
#include "settings/BellDoorMessageParts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {

// Serves both as the dialog's object name and as the form name passed to ApplyFormTexts.
constexpr char kFormName[] = "FrmSetGroup";
constexpr char kPickerFormat[] = "HH:mm";
// Indexed by day in the same order as the picker rows, so it needs at least kDaysPerWeek entries.
constexpr const char* kDayLabels[] = {"星期一起止时间：", "星期二起止时间：", "星期三起止时间：",
                                      "星期四起止时间：", "星期五起止时间：", "星期六起止时间：",
                                      "星期日起止时间："};

// A list of the numbers first to last, nothing chosen.
QComboBox* NumberList(QWidget* parent, const char* name, int first, int last) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    // Each item shows the number as text and carries the same int as data, which currentData and
    // findData read back; for example, first 1 and last 3 give items 1, 2, 3 at indices 0 to 2.
    for (int number = first; number <= last; ++number)
        list->addItem(QString::number(number), number);
    // Leaving nothing chosen keeps both apply buttons off and loads nothing until the user picks a
    // number.
    list->setCurrentIndex(-1);
    return list;
}

} // namespace

DoorAccessDialog::DoorAccessDialog(settings::MachineInfoFile file, ZoneWriter zoneWriter,
                                   GroupWriter groupWriter, QWidget* parent)
    : QDialog(parent), m_file(std::move(file)), m_zoneWriter(std::move(zoneWriter)),
      m_groupWriter(std::move(groupWriter)) {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("设置开门时间段/组"));

    auto* zones = new QGroupBox(QStringLiteral("开门时间段设置"), this);
    zones->setObjectName(QStringLiteral("GroupBox1"));
    auto* zoneGrid = new QGridLayout(zones);
    m_zone = NumberList(zones, "cbbSect", 1, settings::kDoorTimeZoneCount);
    zoneGrid->addWidget(BellDoorMessageCaption(zones, m_zone, QStringLiteral("时间段编号：")), 0,
                        0);
    zoneGrid->addWidget(m_zone, 0, 1);
    // Row 0 holds the zone list, so day d goes in grid row d + 1, with its caption in column 0,
    // its start in column 1 and its end in column 2.
    for (int day = 0; day < settings::kDaysPerWeek; ++day) {
        for (int end = 0; end < 2; ++end) {
            auto* picker = new QTimeEdit(zones);
            // Names count from 1, start before end: day 0 gets DateTimePicker1 and
            // DateTimePicker2, and day 2's end (2*2+1+1) gets DateTimePicker6; the array index is
            // that number minus one.
            picker->setObjectName(QStringLiteral("DateTimePicker%1").arg(2 * day + end + 1));
            picker->setDisplayFormat(QString::fromLatin1(kPickerFormat));
            picker->setTime(QTime(0, 0));
            m_pickers[std::size_t(2 * day + end)] = picker;
            zoneGrid->addWidget(picker, day + 1, end + 1);
        }
        // The day's caption is tied to its start picker.
        QTimeEdit* start = m_pickers[std::size_t(2 * day)];
        zoneGrid->addWidget(
            BellDoorMessageCaption(zones, start, QString::fromUtf8(kDayLabels[day])), day + 1, 0);
    }
    m_applyZone = BellDoorMessageButton(zones, "S_ApplySect", QStringLiteral("设置"));
    // The button sits in the row after the last day, under the end column.
    zoneGrid->addWidget(m_applyZone, settings::kDaysPerWeek + 1, 2);

    auto* groups = new QGroupBox(QStringLiteral("组设置"), this);
    groups->setObjectName(QStringLiteral("GroupBox2"));
    auto* groupForm = new QFormLayout(groups);
    // Group numbers run from kFirstDoorGroup to kLastDoorGroup, and each of the group's lists
    // offers zones 1 to kDoorTimeZoneCount.
    m_group = NumberList(groups, "cbbGroup", settings::kFirstDoorGroup, settings::kLastDoorGroup);
    groupForm->addRow(BellDoorMessageCaption(groups, m_group, QStringLiteral("组编号：")), m_group);
    for (int k = 0; k < settings::kZonesPerGroup; ++k) {
        // For k = 0, 1, … this names the lists cbbGroup1, cbbGroup2, and so on.
        const QByteArray name = "cbbGroup" + QByteArray::number(k + 1);
        QComboBox* list = NumberList(groups, name.constData(), 1, settings::kDoorTimeZoneCount);
        m_groupZones[std::size_t(k)] = list;
        groupForm->addRow(
            BellDoorMessageCaption(groups, list, QStringLiteral("时间段%1：").arg(k + 1)), list);
    }
    m_applyGroup = BellDoorMessageButton(groups, "S_ApplyGrp", QStringLiteral("设置"));
    groupForm->addRow(QString(), m_applyGroup);

    m_exit = BellDoorMessageButton(this, "S_Exit", QStringLiteral("退出"));
    auto* exitRow = new QHBoxLayout;
    exitRow->addStretch(1);
    exitRow->addWidget(m_exit);

    auto* columns = new QHBoxLayout;
    columns->addWidget(zones);
    // AlignTop keeps the group box at its own height, at the top beside the taller zone box.
    columns->addWidget(groups, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(exitRow);
    // The dialog takes the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // These come before the showButtons connections below, and Qt calls slots in connection order,
    // so a number change loads the controls first and updates the buttons after.
    connect(m_zone, &QComboBox::currentIndexChanged, this, &DoorAccessDialog::cbbSectChange);
    connect(m_group, &QComboBox::currentIndexChanged, this, &DoorAccessDialog::cbbGroupChange);
    connect(m_applyZone, &QPushButton::clicked, this, &DoorAccessDialog::S_ApplySectClick);
    connect(m_applyGroup, &QPushButton::clicked, this, &DoorAccessDialog::S_ApplyGrpClick);
    // Exit goes through the overridden reject, so during a write it is ignored, just as Escape is.
    connect(m_exit, &QPushButton::clicked, this, &DoorAccessDialog::reject);
    for (QComboBox* list : {m_zone, m_group})
        connect(list, &QComboBox::currentIndexChanged, this, &DoorAccessDialog::showButtons);
    // Sets the starting state: both apply buttons are off because no number is chosen yet.
    showButtons();

    // Runs after every child has been created and named.
    ApplyFormTexts(this, QString::fromLatin1(kFormName));
}

settings::DoorTimeZone DoorAccessDialog::shownZone() const {
    settings::DoorTimeZone zone;
    // With nothing chosen, currentData is invalid and toInt gives 0; the slots below check
    // currentIndex before relying on this.
    zone.zone = m_zone->currentData().toInt();
    for (int day = 0; day < settings::kDaysPerWeek; ++day)
        zone.days[std::size_t(day)] = {m_pickers[std::size_t(2 * day)]->time(),
                                       m_pickers[std::size_t(2 * day + 1)]->time()};
    return zone;
}

settings::DoorGroup DoorAccessDialog::shownGroup() const {
    settings::DoorGroup group;
    group.group = m_group->currentData().toInt();
    for (int k = 0; k < settings::kZonesPerGroup; ++k)
        group.zones[std::size_t(k)] = m_groupZones[std::size_t(k)]->currentData().toInt();
    return group;
}

void DoorAccessDialog::cbbSectChange() {
    if (m_zone->currentIndex() < 0)
        return;
    const settings::DoorTimeZone saved =
        m_file.readDoorTimeZone(m_zone->currentData().toInt(), shownZone());
    for (int day = 0; day < settings::kDaysPerWeek; ++day) {
        m_pickers[std::size_t(2 * day)]->setTime(saved.days[std::size_t(day)].start);
        m_pickers[std::size_t(2 * day + 1)]->setTime(saved.days[std::size_t(day)].end);
    }
}

void DoorAccessDialog::cbbGroupChange() {
    if (m_group->currentIndex() < 0)
        return;
    // Unlike the zone read, this read gets only the group number.
    const settings::DoorGroup saved = m_file.readDoorGroup(m_group->currentData().toInt());
    for (int k = 0; k < settings::kZonesPerGroup; ++k) {
        QComboBox* list = m_groupZones[std::size_t(k)];
        // findData gives -1 when a saved zone number is not among the list's items, which leaves
        // that list with nothing chosen.
        list->setCurrentIndex(list->findData(saved.zones[std::size_t(k)]));
    }
}

void DoorAccessDialog::setWriting(bool writing) {
    // One write at a time: the terminals take one batch at a time.
    m_writing = writing;
    showButtons();
}

void DoorAccessDialog::showButtons() {
    // A "设置" acts once its number is chosen: before that it would send nothing.
    m_applyZone->setEnabled(!m_writing && m_zone->currentIndex() >= 0);
    m_applyGroup->setEnabled(!m_writing && m_group->currentIndex() >= 0);
    // Exit stays off during a write, and reject ignores Escape then as well.
    m_exit->setEnabled(!m_writing);
}

void DoorAccessDialog::reject() {
    if (!m_writing)
        QDialog::reject();
}

void DoorAccessDialog::S_ApplySectClick() {
    // The check also covers a direct call of this public slot while nothing is chosen.
    if (m_zone->currentIndex() >= 0)
        writeThenKeep(shownZone(), m_zoneWriter, &settings::MachineInfoFile::writeDoorTimeZone);
}

void DoorAccessDialog::S_ApplyGrpClick() {
    if (m_group->currentIndex() >= 0)
        writeThenKeep(shownGroup(), m_groupWriter, &settings::MachineInfoFile::writeDoorGroup);
}

template <typename Value>
void DoorAccessDialog::writeThenKeep(
    const Value& value, const std::function<void(const Value&, std::function<void()>)>& writer,
    bool (settings::MachineInfoFile::*keep)(const Value&)) {
    // The flag is set before the writer runs because the writer may call done at once, and done
    // clears it again.
    setWriting(true);
    // The QPointer turns null if the dialog is deleted before done runs, so a late callback then
    // touches nothing.
    const QPointer<DoorAccessDialog> self(this);
    // The value is captured by copy, so the file gets exactly what was sent even if the controls
    // change during the write.
    writer(value, [self, value, keep] {
        if (!self)
            return;
        self->setWriting(false);
        // Kept even when no terminal took it: the file is what the dialog shows next time.
        if (!(self->m_file.*keep)(value))
            qWarning("the door settings cannot be written to %s", qPrintable(self->m_file.path()));
    });
}

} // namespace tavrel::ui
