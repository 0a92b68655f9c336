// What the `Picture` column of a database hands the photo decoder, and what a mouse hands the
// selection. A picture that decodes stays within the size limit and survives being stored
// again; a selection is photo-shaped and inside the image.
#include "photos/PhotoSelection.h"
#include "photos/PictureBlob.h"

#include <QtEndian>
#include <cstdlib>

using namespace tavrel::photos;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckSelection(const std::uint8_t* data) {
    const auto number = [&](int at) { return int(qFromLittleEndian<qint16>(data + at)); };
    const QSize image(std::abs(number(0)) % 2000, std::abs(number(2)) % 2000);
    const QRect selection =
        SelectionFromDrag({number(4), number(6)}, {number(8), number(10)}, image);
    if (selection.isEmpty())
        return;
    const QRect bounds(QPoint(0, 0), image);
    check(bounds.contains(selection));
    check(selection.height() == SelectionHeightFor(selection.width()));
    const QRect moved = MoveSelection(selection, {number(12), number(14)}, image);
    check(bounds.contains(moved) && moved.size() == selection.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 16)
        CheckSelection(data);

    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto picture = DecodePicture(bytes);
    if (!picture)
        return 0;
    check(!picture->isNull());
    check(picture->width() <= kMaxStoredPictureSide && picture->height() <= kMaxStoredPictureSide);
    const auto again = DecodePicture(EncodePicture(*picture));
    check(again && again->size() == picture->size());
    return 0;
}
