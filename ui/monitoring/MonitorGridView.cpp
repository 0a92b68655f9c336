#include "monitoring/MonitorGridView.h"

namespace tavrel::ui {

MonitorGridView::MonitorGridView(QWidget* parent) : QTableView(parent) {
    // Scrolled by pixels, the rows shown keep their place when rows are added below them:
    // by whole rows, the last one is kept flush with the bottom, and adding rows would move
    // them all.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void MonitorGridView::rowsInserted(const QModelIndex& parent, int start, int end) {
    const bool atEnd = !parent.isValid() && end == model()->rowCount() - 1;
    if (!atEnd)
        m_onlyAppended = false;
    else if (m_firstAppended < 0)
        m_firstAppended = start;
    QTableView::rowsInserted(parent, start, end);
}

void MonitorGridView::reset() {
    m_onlyAppended = false;
    QTableView::reset();
}

void MonitorGridView::doItemsLayout() {
    const int first = m_firstAppended;
    const bool onlyAppended = m_onlyAppended;
    m_firstAppended = -1;
    m_onlyAppended = true;
    // Only the scroll bar and the headers follow rows that show nowhere yet.
    if (onlyAppended && first >= 0 && rowViewportPosition(first) >= viewport()->height()) {
        updateGeometries();
        return;
    }
    QTableView::doItemsLayout();
}

} // namespace tavrel::ui
