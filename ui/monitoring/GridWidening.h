#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class QTableView;

namespace tavrel::ui {

// Keeps a grid's columns as wide as the rows that arrive in it, looking at those rows only.
// Asking the view for a whole column's width reads up to a thousand rows through the
// delegate, far too slow to do for every batch while records stream in; a cell's text width is
// cheap and remembered, and only a text wider than any fitted before costs the delegate's
// exact width. Columns only widen: a width the user chose stays.
class GridWidening {
public:
    explicit GridWidening(QTableView& grid);

    // Widens the columns for the model's rows [first, first + count).
    void widenFor(int first, int count);
    // The font or the texts changed (another language): what was measured no longer holds.
    void forget();

private:
    int textWidth(int column, const QString& text);

    QTableView& m_grid;
    std::vector<int> m_fitted;               // per column, the widest text fitted so far
    std::vector<QHash<QString, int>> m_seen; // per column, the widths of texts measured
};

} // namespace tavrel::ui
