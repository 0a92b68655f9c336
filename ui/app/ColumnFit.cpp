#include "ColumnFit.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <algorithm>

namespace tavrel::ui {

void FitColumns(QAbstractItemView& view, QHeaderView& header,
                const std::function<int(int column)>& designWidth, ColumnFit fit) {
    for (int column = 0; column < header.count(); ++column) {
        if (header.isSectionHidden(column))
            continue;
        const int now = fit == ColumnFit::WidenOnly ? header.sectionSize(column) : 0;
        header.resizeSection(column,
                             std::max({now, designWidth(column), header.sectionSizeHint(column),
                                       view.sizeHintForColumn(column)}));
    }
}

} // namespace tavrel::ui
