#pragma once

#include <QStyledItemDelegate>

namespace tavrel::ui {

// Draws the personnel grid's fingerprint cells: the cell cleared, then a mark of whether the
// person has that fingerprint, 15 pixels from the cell's left edge at its top. Other cells are
// drawn as usual.
class FingerprintCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMarkLeft = 15;
    static constexpr int kMarkSize = 16;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace tavrel::ui
