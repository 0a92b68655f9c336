/*
 * Turns a user's selection on a picture into a person's photo: the selection is clipped to the
 * image, scaled to 100 pixels wide with nearest-pixel sampling, and marked as 300 dots per inch.
 */
#include "photos/PhotoImage.h"

#include <algorithm>

namespace tavrel::photos {

namespace {
constexpr double kMetresPerInch = 0.0254;
} // namespace

QImage CropToSelection(const QImage& image, const QRect& selection) {
    const QRect area = selection.intersected(image.rect());
    if (area.isEmpty())
        return {};
    return image.copy(area);
}

QImage ResampleToWidth(const QImage& image, int width) {
    if (image.isNull() || width <= 0)
        return {};
    // The height is rounded to the nearest pixel, and 64-bit arithmetic keeps the product from
    // overflowing. Example: 300×200 to width 100 gives (40000 + 300) / 600 = 67.
    const qint64 height =
        (qint64(image.height()) * width * 2 + image.width()) / (2 * image.width());
    return image.scaled(width, int(std::max<qint64>(1, height)), Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

QImage CropPhoto(const QImage& image, const QRect& selection) {
    QImage photo = ResampleToWidth(CropToSelection(image, selection), kPhotoWidth);
    if (photo.isNull())
        return photo;
    // 300 / 0.0254 ≈ 11811.02, so 11811 dots per metre.
    const int dotsPerMetre = qRound(kPhotoDotsPerInch / kMetresPerInch);
    photo.setDotsPerMeterX(dotsPerMetre);
    photo.setDotsPerMeterY(dotsPerMetre);
    return photo;
}

bool HasPhotoWidth(const QImage& image) {
    return !image.isNull() && image.width() == kPhotoWidth;
}

} // namespace tavrel::photos
