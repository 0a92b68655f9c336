/*
 * Loads the no-photo picture from the first of three places that yields a usable image.
 */
#include "NoPhoto.h"

#include <QCoreApplication>
#include <QDir>

namespace tavrel::ui {
namespace {
const QString kNoPhotoFile = QStringLiteral("NoPhoto.bmp");
const QString kBuiltIn = QStringLiteral(":/notice/NoPhoto.bmp");
} // namespace

QImage NoPhotoPicture(const QString& programFolder) {
    for (const QString& path :
         {QDir(programFolder).filePath(kNoPhotoFile),
          QDir(QCoreApplication::applicationDirPath()).filePath(kNoPhotoFile), kBuiltIn}) {
        // A missing or unreadable file loads as a null image, so the next place is tried.
        QImage picture(path);
        if (!picture.isNull())
            return picture;
    }
    // A null image when none of the three loads.
    return {};
}

} // namespace tavrel::ui
