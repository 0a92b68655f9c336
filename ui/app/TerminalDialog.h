#pragma once

#include "app/Notice.h"
#include "app/TerminalRecord.h"
#include "app/TerminalRegistry.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavrel::app {
class DatabaseConnection;
}

namespace tavrel::ui {

// The terminal dialog (form `FrmNew`): adds a terminal or changes a registered one. It stays
// open while the registry refuses the entry, telling why, and closes once the row is stored.
class TerminalDialog : public QDialog {
    Q_OBJECT

public:
    // Adding: the fields propose the number after the highest one in use.
    explicit TerminalDialog(const app::DatabaseConnection& db, NoticeFunction notice = {},
                            QWidget* parent = nullptr);
    // Changing: the fields show the stored terminal; its number cannot change.
    TerminalDialog(const app::DatabaseConnection& db, const app::TerminalRecord& record,
                   NoticeFunction notice = {}, QWidget* parent = nullptr);

    bool isChanging() const { return m_changing; }
    // The row as stored, once the dialog has been accepted.
    const std::optional<app::TerminalRecord>& storedRecord() const { return m_stored; }

private slots:
    void RB2Click();
    void S_OKClick();

private:
    TerminalDialog(const app::DatabaseConnection& db, bool changing, NoticeFunction notice,
                   QWidget* parent);
    void buildControls();
    void fill(const app::TerminalInput& input);
    void selectComPort(int port);
    app::TerminalInput entry() const;

    const app::DatabaseConnection& m_db;
    NoticeFunction m_notice;
    bool m_changing = false;
    std::optional<app::TerminalRecord> m_stored;

    QLineEdit* m_id = nullptr;
    QLineEdit* m_serial = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_group = nullptr;
    QComboBox* m_status = nullptr;
    QRadioButton* m_usb = nullptr;
    QRadioButton* m_network = nullptr;
    QRadioButton* m_rs485 = nullptr;
    QLineEdit* m_ip = nullptr;
    QComboBox* m_comPort = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace tavrel::ui
