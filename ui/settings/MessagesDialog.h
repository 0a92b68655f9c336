#pragma once

#include "app/Notice.h"
#include "settings/TerminalMessages.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tavrel::app {
class DatabaseConnection;
}

namespace tavrel::ui {

// What the message dialog asks of its terminal. Each call runs one exchange where the link
// lives and hands its result back on the dialog's thread, at once or later.
struct MessageTerminal {
    using IndexResult =
        std::function<void(const std::optional<std::vector<settings::MessageSlot>>&)>;
    using MessageResult = std::function<void(const std::optional<settings::TerminalMessage>&)>;
    using Result = std::function<void(bool ok)>;
    std::function<void(IndexResult)> readIndex;
    std::function<void(int slot, MessageResult)> readMessage;
    std::function<void(const settings::TerminalMessage&, Result)> add;
    // One slot, or settings::kAllMessageSlots.
    std::function<void(int slot, Result)> remove;
};

// The message dialog (form `FrmMessage`) of the terminal the main window holds a link to:
// reads the terminal's messages into its list, adds one, deletes the selected or all. Names
// and departments of the persons come from the database.
class MessagesDialog : public QDialog {
    Q_OBJECT

public:
    // Asks a question with OK and Cancel; true for OK.
    using Confirm = std::function<bool(const QString& question)>;

    MessagesDialog(MessageTerminal terminal, const app::DatabaseConnection& database,
                   NoticeFunction notice = {}, Confirm confirm = {}, QWidget* parent = nullptr);
    ~MessagesDialog() override;

    // The slots listed, top to bottom.
    std::vector<int> listedSlots() const;

public slots:
    void E_FlagChange();
    void S_ReadClick();
    void S_AddClick();
    void S_DelselClick();
    void S_DelallClick();

private:
    void readText(std::size_t next);
    void showMessages();
    void deleteSelected(std::vector<int> rows, std::size_t next);
    void setBusy(bool busy);
    void showTextBytes();
    // The notice for a text the terminal cannot hold whole; empty when it fits.
    QString textRefusal() const;

    MessageTerminal m_terminal;
    const app::DatabaseConnection& m_database;
    NoticeFunction m_notice;
    Confirm m_confirm;
    std::vector<settings::MessageSlot> m_messages; // being read
    int m_busy = 0;                                // the busy cursors shown
    QComboBox* m_kind = nullptr;
    QLineEdit* m_person = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QLineEdit* m_text = nullptr;
    QLabel* m_textBytes = nullptr; // how many of the terminal's bytes the text takes
    QPushButton* m_add = nullptr;
    QPushButton* m_read = nullptr;
    QPushButton* m_deleteSelected = nullptr;
    QPushButton* m_deleteAll = nullptr;
    QTableWidget* m_grid = nullptr;
    QProgressBar* m_gauge = nullptr;
};

} // namespace tavrel::ui
