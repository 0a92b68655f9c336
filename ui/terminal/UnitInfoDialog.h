#pragma once

#include "app/Notice.h"
#include "terminal/TerminalInfo.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrel::ui {

// The terminal-information dialog (form `FrmUnitInfo`): the counts and the firmware version
// of the terminal the main window holds a link to. The dialog never talks to the terminal
// itself: it asks its reader, which runs the exchange where the link lives (the engine
// thread) and hands the result back on the dialog's thread, at once or later.
class UnitInfoDialog : public QDialog {
    Q_OBJECT

public:
    using UnitInfoResult = std::function<void(const std::optional<terminal::UnitInfo>&)>;
    // Starts one reading and calls the result function once with what it read, or with
    // nothing when the counts or the version could not be read.
    using UnitInfoReader = std::function<void(UnitInfoResult)>;

    // deviceType: the feature profile; 1 has no fingerprints.
    UnitInfoDialog(UnitInfoReader reader, qint32 deviceType, NoticeFunction notice = {},
                   QWidget* parent = nullptr);

    // Fills the fields with one reading; "Msg139" when there is none.
    void showUnitInfo(const std::optional<terminal::UnitInfo>& info);

public slots:
    void S_GetClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    UnitInfoReader m_reader;
    NoticeFunction m_notice;
    bool m_shown = false;
    std::vector<QLineEdit*> m_fields;
    QLineEdit* m_users = nullptr;
    QLineEdit* m_fingers = nullptr;
    QLineEdit* m_passwords = nullptr;
    QLineEdit* m_cards = nullptr;
    QLineEdit* m_newRecords = nullptr;
    QLineEdit* m_allRecords = nullptr;
    QLineEdit* m_firmware = nullptr;
    QPushButton* m_get = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace tavrel::ui
