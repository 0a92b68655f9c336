#pragma once

#include "app/Notice.h"
#include "settings/BellSchedule.h"
#include "settings/MachineInfoFile.h"

#include <QDialog>
#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tavrel::ui {

// The bell schedule dialog (form `FrmSetRing`): the list of ring times with their weekdays,
// kept in the terminal settings file, since no terminal tells its schedule. OK writes the
// list slot by slot to the checked terminals and then keeps it in the file, whatever the
// terminals answered.
class BellScheduleDialog : public QDialog {
    Q_OBJECT

public:
    // Writes the bellSlots to the checked terminals and calls `done` on the dialog's thread once
    // that is over, or at once when it did not start.
    using ScheduleWriter =
        std::function<void(std::vector<settings::BellSlot> bellSlots, std::function<void()> done)>;
    // Asks a question with OK and Cancel; true for OK.
    using Confirm = std::function<bool(const QString& question)>;

    BellScheduleDialog(settings::MachineInfoFile file, ScheduleWriter writer,
                       NoticeFunction notice = {}, Confirm confirm = {}, QWidget* parent = nullptr);

    std::vector<settings::BellEntry> entries() const;

public slots:
    void S_AddClick();
    void S_DelClick();
    void S_OKClick();
    void ListView1Click();

    // Not while the terminals are being written: the file follows once they are done.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadBellFile();
    void addRow(const settings::BellEntry& entry);
    int weekdayMask() const;

    settings::MachineInfoFile m_file;
    ScheduleWriter m_writer;
    NoticeFunction m_notice;
    Confirm m_confirm;
    // The first slot after the schedule the file held when the dialog opened.
    int m_previousEnd = settings::kBellSlotCount + 1;
    bool m_loaded = false;
    bool m_writing = false;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_time = nullptr;
    std::array<QCheckBox*, 7> m_days{}; // Monday first, Sunday last
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace tavrel::ui
