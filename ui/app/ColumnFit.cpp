/*
 * Sizes the columns of item views. FitColumns sets each visible column to the largest of its
 * designed width, its heading's hint and its cells' hint, and in WidenOnly mode also its current
 * width. SetUpRecordGrid sets up a record table once, with fixed one-line rows and the designed
 * column widths.
 */
#include "ColumnFit.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace tavrel::ui {

void FitColumns(QAbstractItemView& view, QHeaderView& header,
                const std::function<int(int column)>& designWidth, ColumnFit fit) {
    for (int column = 0; column < header.count(); ++column) {
        if (header.isSectionHidden(column))
            continue;
        // Exact starts from 0, so a column can shrink. Example: now 200, design 80, heading 60,
        // cells 120 gives 120 in Exact mode but keeps 200 in WidenOnly.
        const int now = fit == ColumnFit::WidenOnly ? header.sectionSize(column) : 0;
        header.resizeSection(column,
                             std::max({now, designWidth(column), header.sectionSizeHint(column),
                                       view.sizeHintForColumn(column)}));
    }
}

void SetUpRecordGrid(QTableView& grid, int columnCount,
                     const std::function<int(int column)>& designWidth) {
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSortingEnabled(false);
    grid.setWordWrap(false);
    grid.verticalHeader()->hide();
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is the font's height plus 6 pixels, and the Fixed mode keeps it there.
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
    QHeaderView* header = grid.horizontalHeader();
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < columnCount; ++column) {
        // A design width of 0 or less leaves the column at the header's default size.
        if (const int width = designWidth(column); width > 0)
            header->resizeSection(column, width);
    }
}

} // namespace tavrel::ui
