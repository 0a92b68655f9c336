/*
 * Shows a read network block as five checkbox and edit rows, where each edit accepts input only
 * while its box is ticked. On OK, changes collects the ticked texts and EncodeNetworkBlock checks
 * them against m_block. A refusal gets its notice and focuses the matching edit. Otherwise the
 * writer starts, and OK stays disabled until written reports the outcome. Written shows the
 * success notice and accepts the dialog, Failed shows a notice and keeps it open, and Unreached
 * leaves it open with no notice.
 */
#include "settings/NetworkDialog.h"

#include "app/DialogButtons.h"
#include "app/FormTexts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel::ui {

namespace {
// Serves both as the dialog's object name and as the key handed to ApplyFormTexts.
constexpr char kFormName[] = "FrmNetinfo";
constexpr int kAddressLength = 15;
constexpr int kMacLength = 17;
} // namespace

NetworkDialog::NetworkDialog(const settings::NetworkBlock& block, Writer writer,
                             NoticeFunction notice, QWidget* parent)
    : QDialog(parent), m_block(block), m_writer(std::move(writer)),
      m_notice(NoticeOrDefault(std::move(notice))) {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("设置终端网络参数"));
    auto* group = new QGroupBox(QStringLiteral("终端网络参数"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    // Each row goes below the rows placed before it, so the grid follows the order of the loop
    // below.
    const auto place = [grid](const Row& row) {
        const int at = grid->rowCount();
        grid->addWidget(row.box, at, 0);
        grid->addWidget(row.edit, at, 1);
    };
    m_ip = addRow("CB1", "IP地址：", "Edit1", kAddressLength, block.ipAddress());
    m_gateway = addRow("CB2", "默认网关：", "Edit2", kAddressLength, block.gateway());
    m_mask = addRow("CB3", "子网掩码：", "Edit3", kAddressLength, block.subnetMask());
    m_mac = addRow("CB4", "MAC 地址：", "Edit4", kMacLength, block.macAddress());
    m_server = addRow("CB5", "服务器IP：", "Edit5", kAddressLength, block.serverAddress());
    // The server row is placed too, so hiding it later leaves the grid layout intact.
    for (const Row& row : {m_ip, m_gateway, m_mask, m_mac, m_server})
        place(row);
    // The MAC address is shown, never written; the server address is kept as read.
    m_mac.box->setEnabled(false);
    m_server.box->setVisible(false);
    m_server.edit->setVisible(false);

    const DialogButtons buttons = MakeDialogButtons(this);
    m_ok = buttons.action;
    connect(m_ok, &QPushButton::clicked, this, &NetworkDialog::S_OKClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons.box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ApplyFormTexts(this, QString::fromLatin1(kFormName));
}

NetworkDialog::Row NetworkDialog::addRow(const char* box, const char* caption, const char* edit,
                                         int length, const QString& text) {
    // Both widgets have the dialog as parent, so Row holds plain pointers and owns nothing.
    Row row{new QCheckBox(QString::fromUtf8(caption), this), new QLineEdit(text, this)};
    row.box->setObjectName(QString::fromLatin1(box));
    row.edit->setObjectName(QString::fromLatin1(edit));
    row.edit->setMaxLength(length);
    // Starts disabled to match the unticked box, because toggled fires only on later changes.
    row.edit->setEnabled(false);
    // An edit takes input exactly while its box is ticked.
    connect(row.box, &QCheckBox::toggled, row.edit, &QWidget::setEnabled);
    return row;
}

settings::NetworkChanges NetworkDialog::changes() const {
    const auto ticked = [](const Row& row) {
        return row.box->isChecked() ? std::optional<QString>(row.edit->text().trimmed())
                                    : std::nullopt;
    };
    // The order must match NetworkChanges: IP address, gateway, subnet mask, server address.
    return {ticked(m_ip), ticked(m_gateway), ticked(m_mask), ticked(m_server)};
}

void NetworkDialog::S_OKClick() {
    const settings::NetworkChanges wanted = changes();
    // With nothing ticked the dialog closes as cancelled, and the terminal is never contacted.
    if (!wanted.ipAddress && !wanted.gateway && !wanted.subnetMask && !wanted.serverAddress) {
        reject();
        return;
    }
    const auto encoded = settings::EncodeNetworkBlock(m_block, wanted);
    if (const auto* refusal = std::get_if<settings::NetworkRefusal>(&encoded)) {
        m_notice(this, settings::NetworkRefusalText(*refusal));
        // Indexed by int(refusal->field), so the field values must run 0 to 3 in this same order.
        const Row rows[] = {m_ip, m_gateway, m_mask, m_server};
        rows[int(refusal->field)].edit->setFocus();
        return;
    }
    // Disabled so a second click cannot start another write while one is pending.
    m_ok->setEnabled(false);
    // The outcome may arrive after the dialog was destroyed; self is then null, and the outcome is
    // dropped.
    QPointer<NetworkDialog> self(this);
    const bool started = m_writer(wanted, [self](WriteOutcome outcome) {
        if (self)
            self->written(outcome);
    });
    // If the writer did not start, done will not be called, so OK is re-enabled here.
    if (!started)
        m_ok->setEnabled(true);
}

void NetworkDialog::written(WriteOutcome outcome) {
    // Re-enabled for every outcome, so a Failed or Unreached write can be retried.
    m_ok->setEnabled(true);
    if (outcome == WriteOutcome::Written) {
        m_notice(this,
                 MessageText("Msg58", QStringLiteral("设置网络参数成功，需要重新启动考勤机！")));
        accept();
    } else if (outcome == WriteOutcome::Failed) {
        m_notice(this, MessageText("Msg57", QStringLiteral("设置网络参数失败！")));
    }
}

} // namespace tavrel::ui
