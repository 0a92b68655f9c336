/*
 * Builds the main window's stacked work areas: the real-time grid, an empty personnel panel
 * (department tree beside a personnel table) and the information pane, which starts in front. The
 * record and timecard areas are added later through their setters, and the personnel panel can be
 * swapped for another widget at the same stack position. showForTab maps a ribbon tab to the area
 * it brings to front. It falls back to the information pane when the tab is unknown or its area
 * was never set.
 */
#include "WorkAreas.h"

#include "InfoPane.h"
#include "Ribbon.h"
#include "monitoring/MonitorGridView.h"

#include <QSplitter>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {
constexpr int kDepartmentTreeWidth = 180;
}

WorkAreas::WorkAreas(QWidget* parent)
    : QStackedWidget(parent), m_info(new InfoPane(this)), m_realTime(new MonitorGridView(this)),
      m_personnel(new QWidget(this)) {
    setObjectName(QStringLiteral("Panel1"));
    m_realTime->setObjectName(QStringLiteral("cxGrid1"));
    m_personnel->setObjectName(QStringLiteral("Panel2"));
    auto* personnelLayout = new QVBoxLayout(m_personnel);
    personnelLayout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, m_personnel);
    auto* departments = new QTreeView(splitter);
    departments->setObjectName(QStringLiteral("cxTreeView1"));
    departments->setHeaderHidden(true);
    auto* personnel = new QTableView(splitter);
    personnel->setObjectName(QStringLiteral("cxGrid2"));
    // The tree starts 180 px wide and the table gets the rest of the panel's current width.
    splitter->setSizes({kDepartmentTreeWidth, width() - kDepartmentTreeWidth});
    // Only the table stretches, so when the window is resized the tree keeps its width and the
    // personnel grid takes the change.
    splitter->setStretchFactor(1, 1);
    personnelLayout->addWidget(splitter);

    addWidget(m_realTime);
    addWidget(m_personnel);
    addWidget(m_info);
    // At start-up the information pane is in front.
    setCurrentWidget(m_info);
}

void WorkAreas::setRecordArea(QWidget* area) {
    m_records = area;
    addWidget(area);
}

void WorkAreas::setTimecardArea(QWidget* area) {
    m_timecard = area;
    addWidget(area);
}

void WorkAreas::setPersonnelArea(QWidget* area) {
    // The index is read before removal so the replacement takes the same place in the stack.
    // Deleting the old panel also destroys its splitter, tree and table, which are its children.
    const int at = indexOf(m_personnel);
    removeWidget(m_personnel);
    delete m_personnel;
    m_personnel = area;
    insertWidget(at, area);
}

void WorkAreas::showForTab(int tab) {
    switch (tab) {
    case Ribbon::RealTimeTab:
        setCurrentWidget(m_realTime);
        return;
    case Ribbon::PersonnelTab:
        setCurrentWidget(m_personnel);
        return;
    case Ribbon::RecordsTab:
        // m_records and m_timecard stay null until their setters run, so these tabs show the
        // information pane until then.
        if (m_records) {
            setCurrentWidget(m_records);
            return;
        }
        break;
    case Ribbon::TimecardTab:
        if (m_timecard) {
            setCurrentWidget(m_timecard);
            return;
        }
        break;
    default:
        break;
    }
    // Reached by unknown tabs and by record or timecard tabs whose area is still unset.
    setCurrentWidget(m_info);
}

} // namespace tavrel::ui
