#pragma once

#include <functional>

class QAbstractItemView;
class QHeaderView;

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

} // namespace tavrel::ui
