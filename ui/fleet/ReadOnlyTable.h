#pragma once

#include <QDockWidget>
#include <QStringList>
#include <utility>

class QLabel;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace tavrel::ui {

// A dock holding a table that is only ever shown: rows of texts under language-file headings
// of section "FrmFleet". The arrow in its title folds it to the title, leaving the room to the
// work areas, and unfolds it at the height it had.
class ReadOnlyTableDock : public QDockWidget {
    Q_OBJECT
public:
    using Heading = std::pair<const char*, const char*>; // key, built-in text
    static constexpr int kDefaultHeight = 180;

    QTableView* table() const { return m_table; }
    QStandardItemModel& model() const { return *m_model; }
    QToolButton* foldButton() const { return m_fold; }

    bool unfolded() const;
    void setUnfolded(bool unfolded);
    // The height the dock has when unfolded.
    int unfoldedHeight() const;
    void setUnfoldedHeight(int height);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    ReadOnlyTableDock(const QString& objectName, QWidget* parent);

    // The caption and the headings in the active language.
    void setTexts(const Heading& caption, const QList<Heading>& headings);
    void clearRows();
    void appendRow(const QStringList& cells);
    // Columns as wide as what they now hold.
    void fitColumns();

private:
    // Gives the dock its unfolded height in the window's dock area.
    void takeHeight();
    // Remembers the height of the dock shown unfolded.
    void keepHeight();
    bool shownUnfolded() const;

    QStandardItemModel* m_model;
    QTableView* m_table;
    QToolButton* m_fold;
    QLabel* m_caption;
    int m_unfoldedHeight = kDefaultHeight;
};

// A text of section "FrmFleet".
QString FleetText(const char* key, const char* defaultText);

} // namespace tavrel::ui
