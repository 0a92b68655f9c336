#pragma once

#include <QDockWidget>
#include <QStringList>
#include <utility>

class QStandardItemModel;
class QTableView;

namespace tavrel::ui {

// A dock holding a table that is only ever shown: rows of texts under language-file headings
// of section "FrmFleet".
class ReadOnlyTableDock : public QDockWidget {
    Q_OBJECT
public:
    using Heading = std::pair<const char*, const char*>; // key, built-in text

    QTableView* table() const { return m_table; }
    QStandardItemModel& model() const { return *m_model; }

protected:
    ReadOnlyTableDock(const QString& objectName, QWidget* parent);

    // The caption and the headings in the active language.
    void setTexts(const Heading& caption, const QList<Heading>& headings);
    void clearRows();
    void appendRow(const QStringList& cells);
    // Columns as wide as what they now hold.
    void fitColumns();

private:
    QStandardItemModel* m_model;
    QTableView* m_table;
};

// A text of section "FrmFleet".
QString FleetText(const char* key, const char* defaultText);

} // namespace tavrel::ui
