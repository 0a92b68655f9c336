#pragma once

#include <QTableView>

namespace tavrel::ui {

// The real-time grid's view. A table view lays itself out again for every insertion and then
// repaints every row it shows; rows that arrive after all the others and below those shown
// change nothing that is painted, so they are laid out without that repaint: the view then
// only paints what scrolling to them brings in. Rows that go in among those shown, or where
// the grid still has room, are laid out as a table view lays them out.
class MonitorGridView : public QTableView {
    Q_OBJECT
public:
    explicit MonitorGridView(QWidget* parent = nullptr);

    void doItemsLayout() override;
    void reset() override;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    int m_firstAppended = -1; // the first row added at the end since the last layout
    bool m_onlyAppended = true;
};

} // namespace tavrel::ui
