#pragma once

#include <functional>

class QAbstractItemView;
class QHeaderView;
class QTableView;

namespace tavrel::ui {

enum class ColumnFit {
    Exact,     // the width needed, at least the designed one
    WidenOnly, // never narrower than now: a width the user chose stays
};

// Gives every shown column of a grid the width its heading and its shown cells need, and at
// least its designed width (`designWidth(column)`, 0 for none), so that no language gets its
// headings or cells cut off.
void FitColumns(QAbstractItemView& view, QHeaderView& header,
                const std::function<int(int column)>& designWidth,
                ColumnFit fit = ColumnFit::Exact);

// Makes `grid` a read-only list of records as the window's record grids are: whole rows
// selected, several at a time; no sorting, moving of columns or word wrap; no row numbers;
// headings at the left; every row one line high, so that the view never measures its rows;
// each column at its designed width (`designWidth(column)`, 0 for the view's default).
void SetUpRecordGrid(QTableView& grid, int columnCount,
                     const std::function<int(int column)>& designWidth);

} // namespace tavrel::ui
