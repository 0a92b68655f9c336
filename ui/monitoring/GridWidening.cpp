/*
 * Widens a table's columns to fit newly arrived rows without asking the view to measure whole
 * columns. For each column it caches each text's font width and keeps the widest width fitted so
 * far. Only a row whose text beats that mark is measured exactly through the view's size hint.
 * Sections only ever grow. widenFor sizes both per-column stores to the model's column count on
 * every call, and forget empties them.
 */
#include "monitoring/GridWidening.h"

#include <QHeaderView>
#include <QTableView>

namespace tavrel::ui {
namespace {
// Texts remembered per column before starting afresh: a long day's distinct times would
// otherwise pile up.
constexpr qsizetype kSeenTexts = 20000;
} // namespace

GridWidening::GridWidening(QTableView& grid) : m_grid(grid) {}

void GridWidening::forget() {
    m_fitted.clear();
    m_seen.clear();
}

int GridWidening::textWidth(int column, const QString& text) {
    // widenFor resizes m_seen to the column count before calling this, so the index is in range.
    QHash<QString, int>& seen = m_seen[std::size_t(column)];
    if (const auto found = seen.constFind(text); found != seen.constEnd())
        return *found;
    // When a column has cached 20000 texts, its whole cache is dropped and the texts are measured
    // again as they come.
    if (seen.size() >= kSeenTexts)
        seen.clear();
    const int width = m_grid.fontMetrics().horizontalAdvance(text);
    seen.insert(text, width);
    return width;
}

void GridWidening::widenFor(int first, int count) {
    const QAbstractItemModel* model = m_grid.model();
    if (!model || count <= 0)
        return;
    const int columns = model->columnCount();
    // Existing entries are kept. New columns, and all columns after forget, start at -1, so any
    // text counts as wider on the first batch.
    m_fitted.resize(std::size_t(columns), -1);
    m_seen.resize(std::size_t(columns));
    QHeaderView* header = m_grid.horizontalHeader();
    for (int column = 0; column < columns; ++column) {
        if (header->isSectionHidden(column))
            continue;
        int widestRow = -1;
        // Starting from the fitted mark means only wider texts count. Example: with a mark of 80
        // and batch widths 60 and 95, the 95 row is chosen and the mark becomes 95.
        int widest = m_fitted[std::size_t(column)];
        for (int row = first; row < first + count; ++row) {
            const int width =
                textWidth(column, model->index(row, column).data(Qt::DisplayRole).toString());
            if (width > widest) {
                widest = width;
                widestRow = row;
            }
        }
        // No row beat the mark, so no exact measurement is needed.
        if (widestRow < 0)
            continue;
        m_fitted[std::size_t(column)] = widest;
        // As the view counts a column's width: the delegate's, and the grid line.
        const int needed = m_grid.sizeHintForIndex(model->index(widestRow, column)).width() +
                           (m_grid.showGrid() ? 1 : 0);
        // A narrower need leaves the section as it is, including any width the user set.
        if (needed > header->sectionSize(column))
            header->resizeSection(column, needed);
    }
}

} // namespace tavrel::ui
