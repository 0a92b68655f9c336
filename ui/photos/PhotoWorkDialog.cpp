/*
 * Builds the dialog shared by the camera and picture dialogs: a PhotoView with a zoom slider under
 * it, an empty side column on its left, and a button row with save, restore, crop and close. The
 * slider and the view keep each other's zoom in step. startWork records the starting picture,
 * which restore returns to and which enables the work buttons. Crop replaces the view's image with
 * the selection. Save accepts only an image of photo width, keeping it for photo(). A subclass
 * adds its controls first, then calls finishForm.
 */
#include "photos/PhotoWorkDialog.h"

#include "app/FormTexts.h"
#include "photos/PhotoImage.h"
#include "photos/PhotoView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace tavrel::ui {

namespace {
// Slider tick spacing, in the same percent units as the zoom range.
constexpr int kZoomTick = 10;
constexpr int kStartZoom = 100;
constexpr int kViewWidth = 360;
constexpr int kViewHeight = 300;

// With auto-default off, a focused button does not become the dialog's default button and take the
// Enter key.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}
} // namespace

PhotoWorkDialog::PhotoWorkDialog(const QString& name, const QString& caption, NoticeFunction notice,
                                 QWidget* parent)
    : QDialog(parent), m_notice(NoticeOrDefault(std::move(notice))), m_view(new PhotoView(this)),
      m_zoomBar(new QSlider(Qt::Horizontal, this)), m_side(new QVBoxLayout),
      m_buttons(new QHBoxLayout) {
    setObjectName(name);
    setWindowTitle(caption);
    m_view->setObjectName(QStringLiteral("PhotoView1"));
    m_view->setMinimumSize(kViewWidth, kViewHeight);

    m_zoomBar->setObjectName(QStringLiteral("TrackBar1"));
    // The view's zoom limits, converted to whole percents, bound the slider.
    m_zoomBar->setRange(int(PhotoView::kMinZoom), int(PhotoView::kMaxZoom));
    m_zoomBar->setTickInterval(kZoomTick);
    m_zoomBar->setTickPosition(QSlider::TicksBelow);
    m_zoomBar->setValue(kStartZoom);
    auto* zoomLabel = new QLabel(QStringLiteral("缩放"), this);
    zoomLabel->setObjectName(QStringLiteral("Lbl_TrackBar1"));
    zoomLabel->setBuddy(m_zoomBar);
    // Moving the slider sets the view's zoom to the slider's percent.
    connect(m_zoomBar, &QSlider::valueChanged, m_view,
            [this](int value) { m_view->setZoom(value); });
    // The bar follows a zoom made elsewhere without zooming the view back to a rounded value.
    connect(m_view, &PhotoView::zoomChanged, m_zoomBar, [this](double percent) {
        const QSignalBlocker blocker(m_zoomBar);
        m_zoomBar->setValue(qRound(percent));
    });

    auto* save = MakeButton(this, "S_Save", QStringLiteral("保存"));
    auto* restore = MakeButton(this, "S_Restore", QStringLiteral("恢复"));
    auto* cut = MakeButton(this, "S_Cut", QStringLiteral("裁剪"));
    auto* exit = MakeButton(this, "S_Exit", QStringLiteral("关闭"));
    connect(save, &QPushButton::clicked, this, &PhotoWorkDialog::S_SaveClick);
    connect(restore, &QPushButton::clicked, this, &PhotoWorkDialog::S_RestoreClick);
    connect(cut, &QPushButton::clicked, this, &PhotoWorkDialog::S_CutClick);
    // Closing rejects the dialog, so photo() stays null.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // The stretch sits at index 0, so buttons inserted from index 1 on come before save, pushed to
    // the right edge.
    m_buttons->addStretch();
    for (QPushButton* button : {save, restore, cut, exit})
        m_buttons->addWidget(button);
    // Close is left out, so it stays enabled without a picture.
    m_workButtons = {save, restore, cut};
    // No picture yet: save, restore and crop start disabled.
    showWorkButtons();

    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(zoomLabel);
    zoomRow->addWidget(m_zoomBar, 1);
    auto* viewColumn = new QVBoxLayout;
    viewColumn->addWidget(m_view, 1);
    viewColumn->addLayout(zoomRow);
    auto* work = new QHBoxLayout;
    // The side column stays empty unless a subclass fills it through sideColumn().
    work->addLayout(m_side);
    work->addLayout(viewColumn, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(work, 1);
    layout->addLayout(m_buttons);
}

// Example: the first call inserts at 1, just after the stretch, and the second call inserts at 2,
// so leading buttons keep the order they were added in, all ahead of save.
void PhotoWorkDialog::addLeadingButton(QPushButton* button) {
    button->setAutoDefault(false);
    // After the stretch and the buttons added before it.
    m_buttons->insertWidget(1 + m_leadingButtons++, button);
}

void PhotoWorkDialog::finishForm() {
    // The object name set in the constructor selects the form whose texts are applied.
    ApplyFormTexts(this, objectName());
}

void PhotoWorkDialog::startWork(const QImage& image) {
    // Kept apart from the view's image, which crops change, so restore can undo any number of
    // crops.
    m_original = image;
    m_view->setImage(image);
    m_view->setFocus();
    // A null image leaves hasWork() false, so the work buttons are disabled again.
    showWorkButtons();
}

void PhotoWorkDialog::showWorkButtons() {
    // Without a picture there is nothing to save, restore or crop.
    for (QPushButton* button : m_workButtons)
        button->setEnabled(hasWork());
}

void PhotoWorkDialog::S_CutClick() {
    if (!hasWork())
        return;
    const QRect selection = m_view->selection();
    // With no selection, the notice is shown and the image is left as it was.
    if (selection.isEmpty()) {
        notice(MessageText("Msg96", QStringLiteral("尚未选择任何区域！")));
        return;
    }
    // Only the view's image changes; m_original stays, so a crop can be undone by restore.
    m_view->setImage(photos::CropPhoto(m_view->image(), selection));
}

void PhotoWorkDialog::S_SaveClick() {
    if (!hasWork())
        return;
    // A picture of the wrong width is refused with a notice, and the dialog stays open for another
    // crop.
    if (!photos::HasPhotoWidth(m_view->image())) {
        notice(
            MessageText("Msg97", QStringLiteral("照片尺寸不对，请选择合适的图片范围裁剪后保存！")));
        return;
    }
    // Stored before accept(), so the caller of exec() can read it through photo().
    m_photo = m_view->image();
    accept();
}

void PhotoWorkDialog::S_RestoreClick() {
    if (!hasWork())
        return;
    m_view->setImage(m_original);
    // Called after the original is back in the view, so the subclass hook sees the restored
    // picture.
    afterRestore();
}

} // namespace tavrel::ui
