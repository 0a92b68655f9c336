/*
 * Builds the lists, labels and buttons the shift pages are made of, each given an object name.
 * Lists are read-only and select one whole row at a time, so PickedListRow sees at most one
 * selected row. Their headings come from ShiftText by key, with the caption as the default, and
 * SetShiftListRow fills a row's cells from column 0 rightwards.
 */
#include "timecard/ShiftWidgets.h"

#include "app/FormTexts.h"
#include "timecard/ShiftTexts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace tavrel::ui {

// Editing is off and the row numbers are hidden; the last column stretches to the list's width.
QTableWidget* MakeShiftList(QWidget* parent, const char* name) {
    auto* list = new QTableWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->setWordWrap(false);
    return list;
}

void SetShiftListHeadings(QTableWidget* list, std::initializer_list<ListColumn> columns) {
    QStringList headings;
    for (const ListColumn& column : columns)
        headings << ShiftText(column.key, column.caption);
    // Setting the count first also drops columns left over from a longer earlier call.
    list->setColumnCount(int(headings.size()));
    list->setHorizontalHeaderLabels(headings);
}

QLabel* MakeFieldLabel(QWidget* parent, QWidget* buddy, const char* caption) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    // The buddy must be non-null and already named, since the label's name is made from it.
    label->setObjectName(QStringLiteral("Lbl_") + buddy->objectName());
    label->setBuddy(buddy);
    return label;
}

QPushButton* MakePageButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // With auto-default off, focus on the button does not make Enter press it.
    button->setAutoDefault(false);
    return button;
}

QLabel* MakeProblemLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setProperty(kNoLanguageTexts, true);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #c00000;"));
    return label;
}

std::optional<int> PickedListRow(const QTableWidget* list, std::size_t rows) {
    const auto picked = list->selectionModel()->selectedRows();
    // A row at or past `rows` is refused: a list showing 5 lines for a page holding 3 gives
    // nullopt for row 4.
    if (picked.isEmpty() || picked.front().row() >= int(rows))
        return std::nullopt;
    return picked.front().row();
}

void SetShiftListRow(QTableWidget* list, int row, std::initializer_list<QString> texts) {
    int column = 0;
    for (const QString& text : texts)
        list->setItem(row, column++, new QTableWidgetItem(text));
}

} // namespace tavrel::ui
