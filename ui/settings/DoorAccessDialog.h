#pragma once

#include "settings/DoorAccess.h"
#include "settings/MachineInfoFile.h"

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QPushButton;
class QTimeEdit;

namespace tavrel::ui {

// The door time zones and groups dialog (form `FrmSetGroup`): one time zone or one group at a
// time, shown as the terminal settings file last kept it, written to the checked terminals
// and then kept in the file, whatever the terminals answered. The dialog stays open.
class DoorAccessDialog : public QDialog {
    Q_OBJECT

public:
    // Each writes to the checked terminals and calls `done` on the dialog's thread once that
    // is over, or at once when it did not start.
    using ZoneWriter =
        std::function<void(const settings::DoorTimeZone& zone, std::function<void()> done)>;
    using GroupWriter =
        std::function<void(const settings::DoorGroup& group, std::function<void()> done)>;

    DoorAccessDialog(settings::MachineInfoFile file, ZoneWriter zoneWriter, GroupWriter groupWriter,
                     QWidget* parent = nullptr);

    // What the controls hold now.
    settings::DoorTimeZone shownZone() const;
    settings::DoorGroup shownGroup() const;

public slots:
    void cbbSectChange();
    void cbbGroupChange();
    void S_ApplySectClick();
    void S_ApplyGrpClick();

    // Not while a write runs: the file follows once the terminals are done.
    void reject() override;

private:
    void setWriting(bool writing);
    void showButtons();
    // Writes to the terminals, then keeps the value in the file whatever they answered.
    template <typename Value>
    void writeThenKeep(const Value& value,
                       const std::function<void(const Value&, std::function<void()>)>& writer,
                       bool (settings::MachineInfoFile::*keep)(const Value&));

    settings::MachineInfoFile m_file;
    ZoneWriter m_zoneWriter;
    GroupWriter m_groupWriter;
    bool m_writing = false;
    QComboBox* m_zone = nullptr;
    // Day d's start at 2(d-1), its end at 2(d-1)+1; Monday first.
    std::array<QTimeEdit*, 2 * settings::kDaysPerWeek> m_pickers{};
    QComboBox* m_group = nullptr;
    std::array<QComboBox*, settings::kZonesPerGroup> m_groupZones{};
    QPushButton* m_applyZone = nullptr;
    QPushButton* m_applyGroup = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace tavrel::ui
