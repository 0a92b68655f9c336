#pragma once

#include "app/Notice.h"
#include "settings/NetworkBlock.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavrel::ui {

// The network settings dialog (form `FrmNetinfo`): the block read from the terminal, of which
// the ticked addresses are changed. Invalid addresses are refused here, with their notice and
// the focus in the edit, before anything goes to the terminal. The writer sends the block away
// from the window and says whether the terminal took it; the dialog closes when it did.
class NetworkDialog : public QDialog {
    Q_OBJECT
public:
    // Unreached: the connection failed, which the result line already says.
    enum class WriteOutcome { Written, Failed, Unreached };
    using WriteResult = std::function<void(WriteOutcome outcome)>;
    // False when the write could not start.
    using Writer = std::function<bool(const settings::NetworkChanges& changes, WriteResult done)>;

    NetworkDialog(const settings::NetworkBlock& block, Writer writer, NoticeFunction notice = {},
                  QWidget* parent = nullptr);

    // The ticked fields' texts.
    settings::NetworkChanges changes() const;

public slots:
    void S_OKClick();

private:
    struct Row {
        QCheckBox* box;
        QLineEdit* edit;
    };
    Row addRow(const char* box, const char* caption, const char* edit, int length,
               const QString& text);
    void written(WriteOutcome outcome);

    settings::NetworkBlock m_block;
    Writer m_writer;
    NoticeFunction m_notice;
    Row m_ip{};
    Row m_gateway{};
    Row m_mask{};
    Row m_mac{};
    Row m_server{};
    QPushButton* m_ok = nullptr;
};

} // namespace tavrel::ui
