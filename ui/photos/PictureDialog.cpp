/*
 * Turns the photo-work dialog into one for picture files. A browse button leads the button row. A
 * chosen file is read with its orientation applied and becomes the starting picture. When the
 * editor passes its current photo, the work starts from that photo at once. The browse dialog
 * opens in the folder of the last file read successfully.
 */
#include "photos/PictureDialog.h"

#include "app/ActiveLanguage.h"
#include "app/FileDialog.h"
#include "photos/PhotoView.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPushButton>

namespace tavrel::ui {

TFrmPicture::TFrmPicture(const QImage& current, NoticeFunction notice, QWidget* parent)
    : PhotoWorkDialog(QStringLiteral("FrmPicture"), QStringLiteral("照片处理"), std::move(notice),
                      parent),
      m_folder(QDir::homePath()) {
    auto* select = new QPushButton(QStringLiteral("浏览"), this);
    select->setObjectName(QStringLiteral("S_Select"));
    connect(select, &QPushButton::clicked, this, &TFrmPicture::S_SelectClick);
    addLeadingButton(select);
    // Called after the browse button is added, so its text is applied too.
    finishForm();
    // With a null current photo no work starts, and the work buttons stay disabled until a file is
    // read.
    if (!current.isNull())
        startWork(current);
}

QString TFrmPicture::PictureFilter() {
    QStringList patterns;
    // Each suffix the image reader supports becomes a pattern; for example "png" gives "*.png".
    for (const QByteArray& suffix : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(suffix);
    // The filter reads as the translated caption followed by all the patterns, space-separated, in
    // parentheses.
    return app::LangText(QStringLiteral("FrmPicture"), QStringLiteral("OpenPictureDialog1.Filter"),
                         QStringLiteral("一般图像文件")) +
           QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

void TFrmPicture::S_SelectClick() {
    const QString chosen =
        ChooseFile(this, {FileDialogKind::Open, windowTitle(), m_folder, PictureFilter(),
                          QStringLiteral("OpenPictureDialog1")});
    // An empty result opens nothing.
    if (!chosen.isEmpty())
        openPicture(chosen);
}

bool TFrmPicture::openPicture(const QString& path) {
    QImageReader reader(path);
    // A phone's photo stands as it was taken.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    // An unreadable file only gives a notice with its native path; the folder and the current work
    // are unchanged.
    if (picture.isNull()) {
        notice(MessageText("PictureNotRead", QStringLiteral("无法读取这个图像文件：")) +
               QLatin1Char('\n') + QDir::toNativeSeparators(path));
        return false;
    }
    // The folder is remembered only after a successful read.
    m_folder = QFileInfo(path).absolutePath();
    startWork(picture);
    return true;
}

void TFrmPicture::afterRestore() {
    view().zoomToFit();
}

} // namespace tavrel::ui
