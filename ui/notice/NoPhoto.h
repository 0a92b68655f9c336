#pragma once

#include <QImage>
#include <QString>

namespace tavrel::ui {

// The picture shown for a person without a photo (notices, the person editor): "NoPhoto.bmp"
// in the program folder, where an administrator may replace it; else the copy beside the
// program; else the one built into the program, so that a fresh folder of an installed
// program shows it too.
QImage NoPhotoPicture(const QString& programFolder);

} // namespace tavrel::ui
