#pragma once

#include <QComboBox>
#include <QStringList>

class QStandardItemModel;

namespace tavrel::ui {

// A check list in a drop-down (`E_Field`): every entry has a check box, the drop-down stays open
// while entries are ticked, and the closed box shows the checked entries joined by ";". The
// checked entries are a bit mask, bit i for entry i.
class FieldCheckList : public QComboBox {
    Q_OBJECT
public:
    explicit FieldCheckList(QWidget* parent = nullptr);

    // Replaces the entries' texts; the number of entries follows the list, checks stay by
    // position.
    void setDescriptions(const QStringList& descriptions);
    QStringList descriptions() const;

    unsigned mask() const;
    void setMask(unsigned mask);
    // Ticks or unticks entry i, as a click on it does.
    void toggle(int entry);
    // The text the closed box shows.
    QString summary() const;

    void showPopup() override;

signals:
    void maskChanged(unsigned mask);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStandardItemModel* m_items;
    int m_pressedRow = -1; // the entry a press in the open list landed on
};

} // namespace tavrel::ui
