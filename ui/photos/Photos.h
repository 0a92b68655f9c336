#pragma once

#include <QImage>
#include <optional>

class QWidget;

namespace tavrel::ui {

// The personnel editor's two photo buttons. Each shows its dialog modally and gives the photo
// the administrator saved, exactly 100 pixels wide, or nothing when the dialog was closed
// without saving. The editor stores it in `Picture` with photos::EncodePicture.

// Takes a photo with a camera.
std::optional<QImage> TakePhoto(QWidget* parent);

// Cuts a photo from a picture file, or from the person's current photo when there is one.
std::optional<QImage> PickPicture(QWidget* parent, const QImage& current = {});

} // namespace tavrel::ui
