#pragma once

#include <QStackedWidget>

class QTableView;
class QTreeView;

namespace tavrel::ui {

class InfoPane;

// `Panel1`: the four work areas, one in front at a time: the record grid, the real-time grid
// `cxGrid1`, the personnel panel `Panel2` (department tree `cxTreeView1` beside the personnel
// grid `cxGrid2`) and the information pane. The real-time and personnel areas are laid out
// here empty; monitoring and the personnel editor fill them.
class WorkAreas : public QStackedWidget {
    Q_OBJECT
public:
    explicit WorkAreas(QWidget* parent = nullptr);

    InfoPane& infoPane() const { return *m_info; }
    // The real-time grid `cxGrid1`, which monitoring fills.
    QTableView* realTimeGrid() const { return m_realTime; }
    void setRecordArea(QWidget* area);
    // The attendance reports' area, in front with its tab.
    void setTimecardArea(QWidget* area);
    // The personnel panel in place of the empty one.
    void setPersonnelArea(QWidget* area);

    // Brings the work area of a ribbon tab to front.
    void showForTab(int tab);

private:
    InfoPane* m_info;
    QWidget* m_records = nullptr;
    QWidget* m_timecard = nullptr;
    QTableView* m_realTime;
    QWidget* m_personnel;
};

} // namespace tavrel::ui
