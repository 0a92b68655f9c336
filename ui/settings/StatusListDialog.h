#pragma once

#include "app/Notice.h"
#include "app/StatusTable.h"

#include <QDialog>
#include <functional>
#include <optional>

class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tavrel::ui {

// The attendance status dialog (form `FrmStatus`): the 16 statuses with their number, their
// character and their text, edited in place. Every edit is handed to the store at once, as the
// grid stood for the table itself; `S_Set` hands the texts to the writer, which sends them to
// the checked terminals away from the window, and closes the dialog when that is over.
class StatusListDialog : public QDialog {
    Q_OBJECT
public:
    // The table as stored, or nothing when the database refused.
    using Store = std::function<std::optional<app::StatusTable>(const app::StatusTable& table)>;
    // False when the write could not start; `done` once it has ended.
    using Writer = std::function<bool(const QStringList& texts, std::function<void()> done)>;
    // Reads the list from a terminal and stores it; gives the stored table, or nothing.
    using TableResult = std::function<void(const std::optional<app::StatusTable>& table)>;
    using Reader = std::function<void(TableResult done)>;

    static constexpr int kCharColumn = 1;
    static constexpr int kTextColumn = 2;

    StatusListDialog(const app::StatusTable& table, Store store, Writer writer, Reader reader,
                     NoticeFunction notice = {}, QWidget* parent = nullptr);

    app::StatusTable table() const;
    void showTable(const app::StatusTable& table);
    QTableView* grid() const { return m_grid; }

public slots:
    void S_SetClick();
    void S_GetClick();

private:
    void edited(int row, int column);

    Store m_store;
    Writer m_writer;
    Reader m_reader;
    NoticeFunction m_notice;
    QStandardItemModel* m_model;
    QTableView* m_grid;
    QPushButton* m_set = nullptr;
    QPushButton* m_get = nullptr;
    bool m_filling = false;
};

} // namespace tavrel::ui
