#pragma once

#include "app/Notice.h"

#include <QDialog>
#include <QImage>

class QBoxLayout;
class QPushButton;
class QSlider;

namespace tavrel::ui {

class PhotoView;

// What the camera and the picture dialogs share: the view with its zoom bar, and the buttons
// that crop the selection into a 100-pixel-wide photo, go back to the picture the work started
// from, and save the photo for the editor. The crop happens in memory; nothing goes through
// the clipboard, which keeps what the administrator copied.
class PhotoWorkDialog : public QDialog {
    Q_OBJECT
public:
    // The saved photo; null unless the dialog was closed by saving.
    QImage photo() const { return m_photo; }
    PhotoView& view() const { return *m_view; }

protected:
    PhotoWorkDialog(const QString& name, const QString& caption, NoticeFunction notice,
                    QWidget* parent);

    // The picture the work starts from (and restore returns to): a taken frame, a chosen
    // file or the editor's photo.
    void startWork(const QImage& image);
    bool hasWork() const { return !m_original.isNull(); }

    // Where a dialog puts its own controls: left of the view, and first in the button row.
    QBoxLayout* sideColumn() const { return m_side; }
    void addLeadingButton(QPushButton* button);

    // The language texts, once every control is in place.
    void finishForm();

    // After restore: the picture dialog shows the whole picture again.
    virtual void afterRestore() {}

    void notice(const QString& text) { m_notice(this, text); }

private:
    void S_CutClick();
    void S_SaveClick();
    void S_RestoreClick();
    void showWorkButtons();

    NoticeFunction m_notice;
    PhotoView* m_view;
    QSlider* m_zoomBar;
    QBoxLayout* m_side;
    QBoxLayout* m_buttons;
    int m_leadingButtons = 0;
    QList<QPushButton*> m_workButtons; // save, restore, crop: with a picture only
    QImage m_original;
    QImage m_photo;
};

} // namespace tavrel::ui
