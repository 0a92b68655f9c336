#pragma once

#include <functional>

class QAbstractItemView;
class QHeaderView;

namespace tavrel::ui {

// Gives every shown column of a grid the width its heading and its shown cells need, and at
// least its designed width (`designWidth(column)`, 0 for none), so that no language gets its
// headings or cells cut off.
void FitColumns(QAbstractItemView& view, QHeaderView& header,
                const std::function<int(int column)>& designWidth);

} // namespace tavrel::ui
