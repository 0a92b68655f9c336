/*
 * Shows a status table in a grid of kStatusCount rows and three columns, with the number column
 * read-only, and keeps the grid and the database in step. Every edit by the user is cut to the
 * width of its column, handed to the store, and the stored table is shown again. m_filling marks
 * changes made by code, so that itemChanged from showTable or from cutting a text is not taken as
 * an edit. S_SetClick checks the texts, hands them to the writer and closes the dialog when the
 * write has ended. S_GetClick asks the reader and shows the table it returns. Both completion
 * callbacks check a QPointer, since they may arrive after the dialog is gone.
 */
#include "settings/StatusListDialog.h"

#include "app/ActiveLanguage.h"
#include "app/FormTexts.h"
#include "settings/SettingsStorage.h"
#include "settings/StatusList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tavrel::ui {

namespace {

// Both the object name of the dialog and the key under which its texts and column captions are
// looked up.
constexpr char kFormName[] = "FrmStatus";
// What table `Status` holds of each.
constexpr int kCharLength = 2;
constexpr int kTextLength = 50;
constexpr int kTextRoom = 160; // pixels beyond what the texts take now

// name is the key of the column's caption under kFormName; caption is the text used when no
// translation is found.
struct Column {
    const char* name;
    const char* caption;
};
constexpr Column kColumns[] = {{"cxGrid1DBTableView1Column1", "状态值"},
                               {"cxGrid1DBTableView1Column2", "表示字符"},
                               {"cxGrid1DBTableView1Column3", "状态描述说明"}};

} // namespace

StatusListDialog::StatusListDialog(const app::StatusTable& table, Store store, Writer writer,
                                   Reader reader, NoticeFunction notice, QWidget* parent)
    : QDialog(parent), m_store(std::move(store)), m_writer(std::move(writer)),
      m_reader(std::move(reader)), m_notice(NoticeOrDefault(std::move(notice))),
      m_model(
          new QStandardItemModel(app::StatusTable::kStatusCount, int(std::size(kColumns)), this)),
      m_grid(new QTableView(this)) {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("状态设置"));
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);

    m_set = new QPushButton(QStringLiteral("更新到选择的终端"), this);
    m_set->setObjectName(QStringLiteral("S_Set"));
    m_get = new QPushButton(QStringLiteral("从选择的终端获取"), this);
    m_get->setObjectName(QStringLiteral("S_Get"));
    // The get button is hidden, so a read from a terminal starts only when code calls the public
    // S_GetClick slot.
    m_get->setVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_get);
    buttons->addWidget(m_set);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_set, &QPushButton::clicked, this, &StatusListDialog::S_SetClick);
    connect(m_get, &QPushButton::clicked, this, &StatusListDialog::S_GetClick);
    // Every itemChanged reaches edited, including those raised by setItem in showTable; edited
    // relies on m_filling to skip those.
    connect(m_model, &QStandardItemModel::itemChanged, this,
            [this](QStandardItem* item) { edited(item->row(), item->column()); });

    ApplyFormTexts(this, QString::fromLatin1(kFormName));
    // Each caption is looked up as the column name followed by ".Caption", for example
    // "cxGrid1DBTableView1Column2.Caption", and falls back to the built-in caption.
    for (int column = 0; column < int(std::size(kColumns)); ++column)
        m_model->setHeaderData(
            column, Qt::Horizontal,
            app::LangText(QString::fromLatin1(kFormName),
                          QString::fromLatin1(kColumns[column].name) + QStringLiteral(".Caption"),
                          QString::fromUtf8(kColumns[column].caption)));
    // The rows must be filled before resizeColumnsToContents can measure them.
    showTable(table);
    m_grid->resizeColumnsToContents();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // All 16 rows at once, without a scroll bar, and room for longer texts.
    const int rowsHeight =
        m_grid->verticalHeader()->length() + m_grid->horizontalHeader()->sizeHint().height();
    // The width is the current header length plus kTextRoom. The height is all rows plus the
    // header plus both frame edges.
    m_grid->setMinimumSize(m_grid->horizontalHeader()->length() + kTextRoom,
                           rowsHeight + 2 * m_grid->frameWidth());
}

void StatusListDialog::showTable(const app::StatusTable& table) {
    // setItem emits itemChanged for each cell; m_filling makes edited ignore those signals.
    m_filling = true;
    for (int s = 0; s < app::StatusTable::kStatusCount; ++s) {
        // entry(s) is dereferenced for every row from 0 to kStatusCount - 1, so the table given
        // must hold all of them.
        const app::StatusEntry& entry = *table.entry(s);
        auto* number = new QStandardItem(QString::number(s));
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_model->setItem(s, 0, number);
        m_model->setItem(s, kCharColumn, new QStandardItem(entry.statusChar));
        m_model->setItem(s, kTextColumn, new QStandardItem(entry.statusText));
    }
    m_filling = false;
}

app::StatusTable StatusListDialog::table() const {
    app::StatusTable table;
    // The number column is rebuilt from the row index, not read back from the grid.
    for (int s = 0; s < app::StatusTable::kStatusCount; ++s)
        table.setEntry(s, {QString::number(s), m_model->item(s, kCharColumn)->text(),
                           m_model->item(s, kTextColumn)->text()});
    return table;
}

void StatusListDialog::edited(int row, int column) {
    // Column 0 is read-only, so a change there is never stored; changes made by code are skipped
    // through m_filling.
    if (m_filling || row < 0 || column == 0)
        return;
    // No more than the table's columns hold.
    QStandardItem* item = m_model->item(row, column);
    const int length = column == kCharColumn ? kCharLength : kTextLength;
    // For example, typing "ABC" in the character column leaves "AB". setText would raise
    // itemChanged again, so m_filling is set around it.
    if (item->text().size() > length) {
        m_filling = true;
        item->setText(item->text().left(length));
        m_filling = false;
    }
    // The whole table is stored on each edit. On success the grid is redrawn from the stored
    // table; on failure the grid keeps the edit as it was.
    if (const auto stored = m_store(table()))
        showTable(*stored);
}

void StatusListDialog::S_SetClick() {
    const QStringList texts = settings::StatusTexts(table());
    // A refusal names the status whose text was refused, and the cursor moves to that row's text
    // cell.
    if (const auto refusal = settings::CheckStatusNames(texts)) {
        m_notice(this, settings::StatusNameRefusalText(*refusal));
        m_grid->setCurrentIndex(m_model->index(refusal->status, kTextColumn));
        return;
    }
    // Disabled so that a second write cannot start while one runs. It is enabled again when the
    // write ends, or at once when the writer could not start.
    m_set->setEnabled(false);
    QPointer<StatusListDialog> self(this);
    const bool started = m_writer(texts, [self] {
        if (!self)
            return;
        self->m_set->setEnabled(true);
        // accept ends the modal loop of the command, which then destroys the dialog.
        self->accept();
    });
    if (!started)
        m_set->setEnabled(true);
}

void StatusListDialog::S_GetClick() {
    // Enabled again when the reader answers. An empty answer leaves the grid unchanged and shows
    // no notice here.
    m_get->setEnabled(false);
    QPointer<StatusListDialog> self(this);
    m_reader([self](const std::optional<app::StatusTable>& table) {
        if (!self)
            return;
        self->m_get->setEnabled(true);
        if (!table)
            return;
        self->showTable(*table);
        self->m_notice(self, MessageText("Msg167", QStringLiteral("获取终端状态列表成功！")));
    });
}

} // namespace tavrel::ui
