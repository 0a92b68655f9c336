#pragma once

#include <QString>
#include <initializer_list>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace tavrel::ui {

// The parts both pages of the shift and holiday dialog are built of, named as the language
// file knows them.
struct ListColumn {
    const char* key;
    const char* caption;
};

// A read-only list of whole rows, one picked at a time.
QTableWidget* MakeShiftList(QWidget* parent, const char* name);
// Its headings in the window's language.
void SetShiftListHeadings(QTableWidget* list, std::initializer_list<ListColumn> columns);
// The label `Lbl_<name of buddy>` in front of a field.
QLabel* MakeFieldLabel(QWidget* parent, QWidget* buddy, const char* caption);
QPushButton* MakePageButton(QWidget* parent, const char* name, const char* caption);
// Where a refusal is said: red, wrapped, its text data rather than a caption.
QLabel* MakeProblemLabel(QWidget* parent, const char* name);
// The row picked in the list, when it is one of the first `rows` (those the page holds).
std::optional<int> PickedListRow(const QTableWidget* list, std::size_t rows);
// Puts a row of texts into the list at `row`.
void SetShiftListRow(QTableWidget* list, int row, std::initializer_list<QString> texts);

} // namespace tavrel::ui
