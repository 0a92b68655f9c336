#pragma once

#include "photos/PhotoWorkDialog.h"

namespace tavrel::ui {

// `TFrmPicture`: a photo cut from a picture file, or the person's current photo edited.
class TFrmPicture : public PhotoWorkDialog {
    Q_OBJECT
public:
    // With the editor's current photo the work starts from it.
    explicit TFrmPicture(const QImage& current = {}, NoticeFunction notice = {},
                         QWidget* parent = nullptr);

    // Reads a picture file into the view as the picture the work starts from. A file that
    // cannot be read is reported and changes nothing.
    bool openPicture(const QString& path);

    // The file filter of the browse dialog: every format this machine reads.
    static QString PictureFilter();

protected:
    void afterRestore() override;

private:
    void S_SelectClick();

    QString m_folder; // where the browse dialog opens next
};

} // namespace tavrel::ui
