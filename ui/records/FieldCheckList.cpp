/*
 * Makes a combo box a drop-down check list over its own item model. Each row is a checkable item,
 * and the ticks are read and written as a bit mask. A press and release on the open list become
 * toggle() calls instead of a choice that closes it. Any tick change goes through itemChanged,
 * which repaints the closed summary and emits maskChanged. setDescriptions and setMask block that
 * signal and repaint or emit themselves.
 */
#include "records/FieldCheckList.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

namespace tavrel::ui {

FieldCheckList::FieldCheckList(QWidget* parent)
    : QComboBox(parent), m_items(new QStandardItemModel(this)) {
    setModel(m_items);
    // Before the box's own filter: a click ticks the entry instead of choosing it and closing.
    view()->viewport()->installEventFilter(this);
    // Any tick, by click or toggle(), repaints the closed box so its summary follows, and passes
    // the new mask on.
    connect(m_items, &QStandardItemModel::itemChanged, this, [this] {
        update();
        emit maskChanged(mask());
    });
}

void FieldCheckList::setDescriptions(const QStringList& descriptions) {
    // The ticks are read before the rows change. The model's signals are blocked so that no
    // itemChanged fires per edited row. setMask then puts the kept bits back on the rows that
    // still exist, and new rows stay unticked.
    const unsigned kept = mask();
    const QSignalBlocker blocker(m_items);
    while (m_items->rowCount() > descriptions.size())
        m_items->removeRow(m_items->rowCount() - 1);
    for (int i = 0; i < descriptions.size(); ++i) {
        QStandardItem* item = m_items->item(i);
        if (!item) {
            item = new QStandardItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            m_items->appendRow(item);
        }
        item->setText(descriptions[i]);
    }
    setMask(kept);
    update();
}

QStringList FieldCheckList::descriptions() const {
    QStringList texts;
    for (int i = 0; i < m_items->rowCount(); ++i)
        texts << m_items->item(i)->text();
    return texts;
}

unsigned FieldCheckList::mask() const {
    unsigned bits = 0;
    // Rows from 32 on have no bit, since the shift would pass the width of unsigned. With rows 0
    // and 2 ticked the mask is 1 | 4 = 5.
    for (int i = 0; i < m_items->rowCount() && i < 32; ++i) {
        if (m_items->item(i)->checkState() == Qt::Checked)
            bits |= 1u << i;
    }
    return bits;
}

void FieldCheckList::setMask(unsigned bits) {
    const unsigned before = mask();
    {
        // Blocked so that the rows set here give one maskChanged at most, and only when the result
        // differs from before.
        const QSignalBlocker blocker(m_items);
        for (int i = 0; i < m_items->rowCount() && i < 32; ++i)
            m_items->item(i)->setCheckState(((bits >> i) & 1u) ? Qt::Checked : Qt::Unchecked);
    }
    update();
    if (mask() != before)
        emit maskChanged(mask());
}

void FieldCheckList::toggle(int entry) {
    // An out-of-range entry gives a null item and changes nothing. The change is not blocked, so
    // itemChanged repaints and emits.
    QStandardItem* item = m_items->item(entry);
    if (item)
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

QString FieldCheckList::summary() const {
    QStringList checked;
    for (int i = 0; i < m_items->rowCount(); ++i) {
        if (m_items->item(i)->checkState() == Qt::Checked)
            checked << m_items->item(i)->text();
    }
    return checked.join(QLatin1Char(';'));
}

void FieldCheckList::showPopup() {
    // The click that opens the list ends over it: its release belongs to no entry.
    m_pressedRow = -1;
    QComboBox::showPopup();
}

bool FieldCheckList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view()->viewport())
        return QComboBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_pressedRow = view()->indexAt(mouse->position().toPoint()).row();
        // Swallowed so the box's own handling neither chooses the row nor closes the list; a press
        // off every entry records -1.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = view()->indexAt(mouse->position().toPoint()).row();
        // Only a click that began on the same entry of the open list ticks it.
        if (row >= 0 && row == m_pressedRow)
            toggle(row);
        m_pressedRow = -1;
        return true;
    }
    default:
        return QComboBox::eventFilter(watched, event);
    }
}

void FieldCheckList::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The closed box shows the ticked texts, such as "A;C", in place of a current item and without
    // an icon; with nothing ticked it is blank.
    option.currentText = summary();
    option.currentIcon = {};
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace tavrel::ui
