#include "ColumnFit.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <algorithm>

namespace tavrel::ui {

void FitColumns(QAbstractItemView& view, QHeaderView& header,
                const std::function<int(int column)>& designWidth) {
    for (int column = 0; column < header.count(); ++column) {
        if (header.isSectionHidden(column))
            continue;
        header.resizeSection(column, std::max({designWidth(column), header.sectionSizeHint(column),
                                               view.sizeHintForColumn(column)}));
    }
}

} // namespace tavrel::ui
