/*
 * Paints the personnel grid's fingerprint cells as the row's plain background plus a present or
 * absent mark. Cells that give no value for `HasFingerprintRole` are painted by the base delegate
 * unchanged.
 */
#include "personnel/FingerprintCellDelegate.h"

#include "personnel/PersonGridModel.h"

#include <QIcon>
#include <QPainter>

namespace tavrel::ui {

void FingerprintCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // An invalid value means this cell is not a fingerprint cell; a valid one is read as a bool
    // below.
    const QVariant has = index.data(PersonGridModel::HasFingerprintRole);
    if (!has.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The background as the row has it (selected or not), with no text.
    QStyleOptionViewItem cleared = option;
    initStyleOption(&cleared, index);
    cleared.text.clear();
    cleared.icon = QIcon();
    // Painting with an empty index keeps the base delegate from reading the cell's text and icon
    // back from the model, so only background and selection show.
    QStyledItemDelegate::paint(painter, cleared, QModelIndex());
    // Loaded once, on the first fingerprint cell painted, and shared by every later paint.
    static const QIcon present(QStringLiteral(":/icons/fingerprint-present.svg"));
    static const QIcon absent(QStringLiteral(":/icons/fingerprint-absent.svg"));
    // The mark is square at the cell's top: for a cell starting at x = 200 it covers x 215 to 231
    // and the top 16 rows.
    const QRect mark(option.rect.left() + kMarkLeft, option.rect.top(), kMarkSize, kMarkSize);
    (has.toBool() ? present : absent).paint(painter, mark);
}

} // namespace tavrel::ui
