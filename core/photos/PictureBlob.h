#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <optional>

namespace tavrel::photos {

// The largest width or height a stored picture may declare. A portrait is 100 pixels wide;
// this leaves room for pictures other programs stored while refusing headers that would ask
// for gigabytes.
inline constexpr int kMaxStoredPictureSide = 4096;

// A person's photo as the `Picture` column holds it: a Windows bitmap file, without alpha
// (transparent parts are laid on white). Empty for a null image.
QByteArray EncodePicture(const QImage& image);

// The photo from the bytes of a `Picture` column. Anything that is not a whole, plausible
// bitmap (wrong signature, unknown header or depth, a size beyond the limit, pixel rows cut
// short) gives nothing; so does an empty column.
std::optional<QImage> DecodePicture(QByteArrayView bytes);

} // namespace tavrel::photos
