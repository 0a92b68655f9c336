#pragma once

#include <QImage>
#include <QRect>

namespace tavrel::photos {

// A person's photo is this many pixels wide; its height follows the picture it came from.
inline constexpr int kPhotoWidth = 100;
// The resolution a cropped photo carries.
inline constexpr int kPhotoDotsPerInch = 300;

// The part of the image under the selection (clipped to the image); a null image when they do
// not meet.
QImage CropToSelection(const QImage& image, const QRect& selection);

// The image scaled to `width` pixels, the height following the aspect ratio (at least one
// pixel), with no smoothing filter: every pixel is one of the source's.
QImage ResampleToWidth(const QImage& image, int width);

// Crop and resample in one: the photo the selection makes, 100 pixels wide at 300 dots per
// inch. Null when the selection covers nothing of the image.
QImage CropPhoto(const QImage& image, const QRect& selection);

// Only a photo of exactly the photo width goes into the editor.
bool HasPhotoWidth(const QImage& image);

} // namespace tavrel::photos
