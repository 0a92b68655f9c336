/*
 * Runs the camera or the picture dialog modally with an empty notice function. The saved photo is
 * returned only when the dialog was accepted; any other close gives nullopt.
 */
#include "photos/Photos.h"

#include "photos/PhotoDialog.h"
#include "photos/PictureDialog.h"

namespace tavrel::ui {

namespace {
std::optional<QImage> SavedPhoto(PhotoWorkDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.photo();
}
} // namespace

std::optional<QImage> TakePhoto(QWidget* parent) {
    TFrmPhoto dialog({}, parent);
    return SavedPhoto(dialog);
}

std::optional<QImage> PickPicture(QWidget* parent, const QImage& current) {
    TFrmPicture dialog(current, {}, parent);
    return SavedPhoto(dialog);
}

} // namespace tavrel::ui
