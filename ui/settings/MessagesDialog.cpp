/*
 * Lets the user read, add and delete the messages stored on a terminal, reaching the terminal only
 * through the MessageTerminal callbacks and looking up persons in the database. Each action
 * disables the buttons and pushes a wait cursor through setBusy, starts one exchange, and carries
 * on in the result callback. Reading and deleting selected rows chain one exchange per message,
 * each started from the previous one's callback, while the gauge counts them. Callbacks hold a
 * QPointer, so an answer that arrives after the dialog is gone is ignored, and the destructor pops
 * any wait cursors still pushed.
 */
#include "settings/MessagesDialog.h"

#include "app/ActiveLanguage.h"
#include "app/FormTexts.h"
#include "protocol/TextField.h"
#include "settings/BellDoorMessageParts.h"
#include "settings/MessageRows.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tavrel::ui {
namespace {

constexpr char kFormName[] = "FrmMessage";
// With the digits-only validator this caps a person number at 999999.
constexpr int kPersonDigits = 6;
// Index of the public item in the kind list; index 0 is the private item.
constexpr int kPublicItem = 1;
constexpr char kDateFormat[] = "yyyy-MM-dd";
// Dates travel as years since 2000 in one byte of two decimal digits.
const QDate kFirstDate(2000, 1, 1);
const QDate kLastDate(2099, 12, 31);
constexpr const char* kColumns[] = {"序号",     "类型",     "编号",    "姓名",
                                    "开始日期", "结束日期", "消息内容"};
// The slot number shown in this column is how listedSlots and deleteSelected map a row back to a
// terminal slot.
constexpr int kSlotColumn = 0;

QString BoxText(const char* key, const char* defaultText) {
    // The key and its UTF-8 default are handed on to MessageText together.
    return MessageText(key, QString::fromUtf8(defaultText));
}

QDateEdit* DateField(QWidget* parent, const char* name) {
    // The field starts on today, is clamped to the one-byte year range, and offers a calendar
    // popup.
    auto* field = new QDateEdit(QDate::currentDate(), parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setDisplayFormat(QString::fromLatin1(kDateFormat));
    field->setDateRange(kFirstDate, kLastDate);
    field->setCalendarPopup(true);
    return field;
}

} // namespace

MessagesDialog::MessagesDialog(MessageTerminal terminal, const app::DatabaseConnection& database,
                               NoticeFunction notice, Confirm confirm, QWidget* parent)
    : QDialog(parent), m_terminal(std::move(terminal)), m_database(database),
      m_notice(NoticeOrDefault(std::move(notice))), m_confirm(std::move(confirm)) {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("消息管理(适应于MK700)"));

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("E_Flag"));
    m_kind->addItems({QStringLiteral("私人消息"), QStringLiteral("公共消息")});
    m_person = new QLineEdit(this);
    m_person->setObjectName(QStringLiteral("E_Userid"));
    m_person->setMaxLength(kPersonDigits);
    // The pattern also accepts an empty text, so S_AddClick checks for emptiness itself.
    m_person->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_person));
    m_start = DateField(this, "S_Date");
    m_end = DateField(this, "E_Date");
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("E_Text"));
    // No limit in characters: the terminal counts bytes, and the count below says how many.
    m_textBytes = new QLabel(this);
    m_textBytes->setObjectName(QStringLiteral("L_TextBytes"));

    auto* fields = new QGridLayout;
    fields->addWidget(BellDoorMessageCaption(this, m_kind, QStringLiteral("消息类型：")), 0, 0);
    fields->addWidget(m_kind, 0, 1);
    fields->addWidget(BellDoorMessageCaption(this, m_person, QStringLiteral("员工编号：")), 0, 2);
    fields->addWidget(m_person, 0, 3);
    fields->addWidget(BellDoorMessageCaption(this, m_start, QStringLiteral("开始日期：")), 1, 0);
    fields->addWidget(m_start, 1, 1);
    fields->addWidget(BellDoorMessageCaption(this, m_end, QStringLiteral("结束日期：")), 1, 2);
    fields->addWidget(m_end, 1, 3);
    fields->addWidget(BellDoorMessageCaption(this, m_text, QStringLiteral("消息内容：")), 2, 0);
    fields->addWidget(m_text, 2, 1, 1, 3);
    fields->addWidget(m_textBytes, 3, 1, 1, 3);

    m_add = BellDoorMessageButton(this, "S_Add", QStringLiteral("增加消息"));
    m_read = BellDoorMessageButton(this, "S_Read", QStringLiteral("读取消息"));
    m_deleteSelected = BellDoorMessageButton(this, "S_Delsel", QStringLiteral("删除选择的消息"));
    m_deleteAll = BellDoorMessageButton(this, "S_Delall", QStringLiteral("删除全部消息"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_add, m_read, m_deleteSelected, m_deleteAll})
        buttons->addWidget(button);
    buttons->addStretch(1);

    m_grid = new QTableWidget(0, int(std::size(kColumns)), this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    // The list is read-only; whole rows are selected, several at once, as S_DelselClick expects.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("PB_"));
    m_gauge->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(BellDoorMessageCaption(this, m_grid, QStringLiteral("消息列表：")));
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_gauge);

    connect(m_kind, &QComboBox::currentIndexChanged, this, &MessagesDialog::E_FlagChange);
    connect(m_text, &QLineEdit::textChanged, this, &MessagesDialog::showTextBytes);
    connect(m_add, &QPushButton::clicked, this, &MessagesDialog::S_AddClick);
    connect(m_read, &QPushButton::clicked, this, &MessagesDialog::S_ReadClick);
    connect(m_deleteSelected, &QPushButton::clicked, this, &MessagesDialog::S_DelselClick);
    connect(m_deleteAll, &QPushButton::clicked, this, &MessagesDialog::S_DelallClick);

    ApplyFormTexts(this, QString::fromLatin1(kFormName));
    QStringList headers;
    for (int column = 0; column < int(std::size(kColumns)); ++column)
        headers << app::LangText(
            QString::fromLatin1(kFormName),
            QStringLiteral("cxGrid1DBTableView1Column%1.Caption").arg(column + 1),
            QString::fromUtf8(kColumns[column]));
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    // addItems already made index 0 current, so no change signal fires here; that is why
    // E_FlagChange and showTextBytes are called directly to set the starting state.
    m_kind->setCurrentIndex(0);
    E_FlagChange();
    showTextBytes();
    // The dialog opens at its size hint, but never smaller than 640 by 420.
    resize(sizeHint().expandedTo(QSize(640, 420)));
}

MessagesDialog::~MessagesDialog() {
    // QApplication keeps override cursors on a stack; a dialog closed mid-exchange never gets its
    // setBusy(false), so every cursor it pushed is popped here.
    for (; m_busy > 0; --m_busy)
        QApplication::restoreOverrideCursor();
}

std::vector<int> MessagesDialog::listedSlots() const {
    std::vector<int> shown;
    for (int row = 0; row < m_grid->rowCount(); ++row)
        shown.push_back(m_grid->item(row, kSlotColumn)->text().toInt());
    return shown;
}

void MessagesDialog::setBusy(bool busy) {
    // One exchange at a time, and the list stays as it is while one runs.
    for (QPushButton* button : {m_add, m_read, m_deleteSelected, m_deleteAll})
        button->setEnabled(!busy);
    // Each busy start pushes one cursor and each end pops one, counted in m_busy; an end with
    // nothing counted leaves the cursor alone.
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busy;
    } else if (m_busy > 0) {
        QApplication::restoreOverrideCursor();
        --m_busy;
    }
}

void MessagesDialog::showTextBytes() {
    // FitTextField gives the byte count the terminal would use; for text taking 12 bytes, 12
    // replaces %d in the label.
    const protocol::TextFieldFit fit = protocol::FitTextField(m_text->text());
    m_textBytes->setText(app::LangText(QString::fromLatin1(kFormName), QStringLiteral("TextBytes"),
                                       QStringLiteral("%d/48 字节"))
                             .replace(QStringLiteral("%d"), QString::number(fit.bytes)));
    // The label starts from the text field's palette, so it keeps the normal colour unless the
    // text is too long.
    QPalette palette = m_text->palette();
    if (!fit.fits(settings::kMessageTextSize))
        palette.setColor(QPalette::WindowText, Qt::red);
    m_textBytes->setPalette(palette);
}

QString MessagesDialog::textRefusal() const {
    const protocol::TextFieldFit fit = protocol::FitTextField(m_text->text());
    // Characters the terminal cannot hold are reported before length is checked, and the offending
    // characters replace %s.
    if (!fit.unheld.isEmpty())
        return app::LangText(QString::fromLatin1(kFormName), QStringLiteral("TextUnheld"),
                             QStringLiteral("消息内容中的字符“%s”终端无法保存(只能用GBK字符)！"))
            .replace(QStringLiteral("%s"), fit.unheld);
    if (!fit.fits(settings::kMessageTextSize))
        return app::LangText(QString::fromLatin1(kFormName), QStringLiteral("TextTooLong"),
                             QStringLiteral("消息内容占 %d 字节，终端最多只能保存 48 字节！"))
            .replace(QStringLiteral("%d"), QString::number(fit.bytes));
    return {};
}

void MessagesDialog::E_FlagChange() {
    // A public message is stored with person 0, which S_AddClick does not look up in the database.
    const bool everybody = m_kind->currentIndex() == kPublicItem;
    if (everybody)
        m_person->setText(QStringLiteral("0"));
    // Switching back to private re-enables the field but keeps whatever it holds, 0 included.
    m_person->setEnabled(!everybody);
}

void MessagesDialog::S_ReadClick() {
    setBusy(true);
    // The list and the slots are cleared before the read, so a failed read leaves an empty list.
    m_grid->setRowCount(0);
    m_messages.clear();
    const QPointer<MessagesDialog> self(this);
    m_terminal.readIndex([self](const std::optional<std::vector<settings::MessageSlot>>& index) {
        if (!self)
            return;
        if (!index) {
            self->m_notice(self, BoxText("Msg103", "读取消息索引失败"));
            self->setBusy(false);
            return;
        }
        self->m_messages = *index;
        // The gauge counts one step per message; with 3 slots it runs 0 to 3 as the texts arrive.
        self->m_gauge->setRange(0, int(index->size()));
        self->m_gauge->setValue(0);
        // An empty index reaches showMessages at once and shows an empty list.
        self->readText(0);
    });
}

// The texts one by one, so that the gauge moves and the window answers between them; a text
// that cannot be read stays empty.
void MessagesDialog::readText(std::size_t next) {
    if (next >= m_messages.size()) {
        // The list is drawn only after every text has been tried.
        showMessages();
        setBusy(false);
        return;
    }
    const QPointer<MessagesDialog> self(this);
    // The next read starts only from this answer's callback, so only one exchange runs at a time.
    m_terminal.readMessage(m_messages[next].slot,
                           [self, next](const std::optional<settings::TerminalMessage>& message) {
                               if (!self)
                                   return;
                               if (message)
                                   self->m_messages[next].header.text = message->text;
                               self->m_gauge->setValue(int(next) + 1);
                               self->readText(next + 1);
                           });
}

void MessagesDialog::showMessages() {
    // MessageRows joins the slots read with the database for each person's name.
    std::vector<settings::MessageRow> rows = settings::MessageRows(m_database, m_messages);
    // Sorting by slot makes listedSlots come back in ascending slot order.
    std::sort(rows.begin(), rows.end(),
              [](const settings::MessageRow& a, const settings::MessageRow& b) {
                  return a.slot < b.slot;
              });
    m_grid->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const settings::MessageRow& message = rows[std::size_t(row)];
        const QStringList cells{QString::number(message.slot),
                                message.kind,
                                QString::number(message.person),
                                message.name,
                                message.start,
                                message.end,
                                message.text};
        for (int column = 0; column < cells.size(); ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // Each column is sized to fit the rows just filled in.
    m_grid->resizeColumnsToContents();
}

void MessagesDialog::S_AddClick() {
    // The person field is checked first, and focus goes to the first empty field.
    for (QLineEdit* field : {m_person, m_text}) {
        if (field->text().isEmpty()) {
            m_notice(this, BoxText("Msg142", "消息资料输入不完整！"));
            field->setFocus();
            return;
        }
    }
    if (const QString refusal = textRefusal(); !refusal.isEmpty()) {
        m_notice(this, refusal);
        m_text->setFocus();
        return;
    }
    const std::uint64_t person = m_person->text().toULongLong();
    // Before anything is sent, person 0 (a public message) skips the database check; any other
    // number must be known.
    if (person != 0 && !settings::MessagePersonKnown(m_database, person)) {
        m_notice(this, BoxText("Msg115", "输入的人员编号不存在，请检查！"));
        m_person->setFocus();
        return;
    }
    setBusy(true);
    const QPointer<MessagesDialog> self(this);
    // The message is sent as {person, start, end, text}; the list is not reread afterwards.
    m_terminal.add({person, m_start->date(), m_end->date(), m_text->text()}, [self](bool ok) {
        if (!self)
            return;
        self->m_notice(self, ok ? BoxText("Msg141", "增加消息成功！")
                                : BoxText("Msg140", "增加消息失败！"));
        self->setBusy(false);
    });
}

void MessagesDialog::S_DelselClick() {
    std::vector<int> rows;
    // The selected row indices are not assumed to be in order; deleteSelected sorts them before
    // removing rows.
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty())
        return;
    // With no confirm function given, the deletion goes ahead without a question.
    if (m_confirm && !m_confirm(BoxText("Msg145", " 确定要删除选中的消息吗？")))
        return;
    m_gauge->setRange(0, int(rows.size()));
    m_gauge->setValue(0);
    setBusy(true);
    deleteSelected(std::move(rows), 0);
}

// The selected rows one after another, up to the first the terminal refuses; the rows leave the
// list only when all went.
void MessagesDialog::deleteSelected(std::vector<int> rows, std::size_t next) {
    if (next >= rows.size()) {
        // Rows are removed from the bottom up so earlier indices stay valid: for rows {1, 3}, row
        // 3 goes before row 1.
        std::sort(rows.rbegin(), rows.rend());
        for (const int row : rows)
            m_grid->removeRow(row);
        setBusy(false);
        m_notice(this, BoxText("Msg147", "删除消息完成！"));
        return;
    }
    // The slot is read from the row, which stays in place while the buttons are off.
    const int slot = m_grid->item(rows[next], kSlotColumn)->text().toInt();
    const QPointer<MessagesDialog> self(this);
    m_terminal.remove(slot, [self, rows = std::move(rows), next](bool ok) mutable {
        if (!self)
            return;
        // On the first refusal the chain stops and the list is left as it is.
        if (!ok) {
            self->setBusy(false);
            self->m_notice(self, BoxText("Msg146", "删除消息失败！"));
            return;
        }
        self->m_gauge->setValue(int(next) + 1);
        self->deleteSelected(std::move(rows), next + 1);
    });
}

void MessagesDialog::S_DelallClick() {
    if (m_confirm && !m_confirm(BoxText("Msg148", " 确定要删除所有的消息吗？")))
        return;
    setBusy(true);
    const QPointer<MessagesDialog> self(this);
    // kAllMessageSlots asks the terminal to drop every message in one exchange.
    m_terminal.remove(settings::kAllMessageSlots, [self](bool ok) {
        if (!self)
            return;
        // The list is emptied once the answer arrives, whatever the answer was.
        self->m_grid->setRowCount(0);
        self->setBusy(false);
        self->m_notice(self, ok ? BoxText("Msg147", "删除消息完成！")
                                : BoxText("Msg146", "删除消息失败！"));
    });
}

} // namespace tavrel::ui
