#include "app/FileDialog.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>

namespace tavrel::ui {
namespace {

// Icons and type texts from what a directory listing already knows (folder, file, link),
// never from a file's contents. The default provider asks the MIME database, which reads a
// file whose name does not settle its type.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override {
        QStyle* style = QApplication::style();
        switch (type) {
        case Computer:
            return style->standardIcon(QStyle::SP_ComputerIcon);
        case Desktop:
            return style->standardIcon(QStyle::SP_DesktopIcon);
        case Trashcan:
            return style->standardIcon(QStyle::SP_TrashIcon);
        case Network:
            return style->standardIcon(QStyle::SP_DriveNetIcon);
        case Drive:
            return style->standardIcon(QStyle::SP_DriveHDIcon);
        case Folder:
            return style->standardIcon(QStyle::SP_DirIcon);
        case File:
            break;
        }
        return style->standardIcon(QStyle::SP_FileIcon);
    }
    QIcon icon(const QFileInfo& info) const override {
        QStyle* style = QApplication::style();
        if (info.isRoot())
            return style->standardIcon(QStyle::SP_DriveHDIcon);
        if (info.isDir())
            return style->standardIcon(info.isSymLink() ? QStyle::SP_DirLinkIcon
                                                        : QStyle::SP_DirIcon);
        return style->standardIcon(info.isSymLink() ? QStyle::SP_FileLinkIcon
                                                    : QStyle::SP_FileIcon);
    }
    // In the words of Qt's own translations.
    QString type(const QFileInfo& info) const override {
        if (info.isRoot())
            return QCoreApplication::translate("QAbstractFileIconProvider", "Drive");
        if (info.isDir())
            return QCoreApplication::translate("QAbstractFileIconProvider", "Directory");
        const QString suffix = info.suffix();
        return suffix.isEmpty()
                   ? QCoreApplication::translate("QAbstractFileIconProvider", "File")
                   : QCoreApplication::translate("QFileSystemModel", "%1 File").arg(suffix);
    }
};

} // namespace

QString ChooseFile(QWidget* parent, const FileDialogRequest& request) {
    // Made before the dialog and destroyed after it: the dialog's model holds it.
    NameOnlyIconProvider icons;
    // The dialog looks up what it selects at once, with whatever icon provider it has then:
    // it opens on the folder alone, and the file is selected once the provider is in place.
    const QFileInfo start(request.start);
    const bool startsOnFile = !request.start.isEmpty() && !start.isDir();
    QFileDialog dialog(parent, request.caption, startsOnFile ? start.absolutePath() : request.start,
                       request.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    if (startsOnFile)
        dialog.selectFile(start.fileName());
    if (!request.objectName.isEmpty())
        dialog.setObjectName(request.objectName);
    if (request.kind == FileDialogKind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite,
                         request.kind == FileDialogKind::SaveWithoutReplaceQuestion);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace tavrel::ui
