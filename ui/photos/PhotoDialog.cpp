/*
 * Takes a still picture from a camera and passes it to the shared photo work area. The constructor
 * lists the video inputs and builds the camera list, a preview drawn through a graphics scene, and
 * a status label. Only when a camera exists does it create the capture session and image capture
 * and start the first camera through C_sxtChange. Choosing another camera stops the current one
 * before starting the new one. A taken frame is converted and handed to startWork, errors from the
 * camera or the capture appear in the status label, and closing or destroying the dialog stops the
 * camera.
 */
#include "photos/PhotoDialog.h"

#include "app/FormTexts.h"
#include "photos/PhotoView.h"

#include <QBoxLayout>
#include <QCamera>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsVideoItem>
#include <QGraphicsView>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVideoFrame>

namespace tavrel::ui {

namespace {
constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 240;
} // namespace

TFrmPhoto::TFrmPhoto(NoticeFunction notice, QWidget* parent)
    : PhotoWorkDialog(QStringLiteral("FrmPhoto"), QStringLiteral("照片拍摄"), std::move(notice),
                      parent),
      m_devices(QMediaDevices::videoInputs()), m_cameraList(new QComboBox(this)),
      m_status(new QLabel(this)) {
    auto* label = new QLabel(QStringLiteral("摄像头设备"), this);
    label->setObjectName(QStringLiteral("Lbl_C_sxt"));
    label->setBuddy(m_cameraList);
    m_cameraList->setObjectName(QStringLiteral("C_sxt"));
    m_cameraList->setProperty(kNoLanguageTexts, true);

    // A software-painted preview: it needs no graphics driver and shows on any platform.
    auto* scene = new QGraphicsScene(this);
    // The video item is created without a parent; the scene owns it once it is added.
    auto* video = new QGraphicsVideoItem;
    video->setSize(QSizeF(kPreviewWidth, kPreviewHeight));
    scene->addItem(video);
    // The scene rectangle matches the fixed view size, so the video fills the view with no
    // scrolling.
    scene->setSceneRect(0, 0, kPreviewWidth, kPreviewHeight);
    auto* preview = new QGraphicsView(scene, this);
    preview->setObjectName(QStringLiteral("VideoWindow1"));
    preview->setBackgroundBrush(Qt::black);
    preview->setFrameShape(QFrame::NoFrame);
    preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview->setFixedSize(kPreviewWidth, kPreviewHeight);

    m_status->setObjectName(QStringLiteral("L_CameraStatus"));
    m_status->setProperty(kNoLanguageTexts, true);
    m_status->setWordWrap(true);
    m_status->setMaximumWidth(kPreviewWidth);

    sideColumn()->addWidget(label);
    sideColumn()->addWidget(m_cameraList);
    sideColumn()->addWidget(preview);
    sideColumn()->addWidget(m_status);
    sideColumn()->addStretch();

    auto* take = new QPushButton(QStringLiteral("拍照"), this);
    take->setObjectName(QStringLiteral("S_Take"));
    connect(take, &QPushButton::clicked, this, &TFrmPhoto::S_TakeClick);
    addLeadingButton(take);

    finishForm();

    // Without a camera no capture pipeline is built: there is nothing to feed it. The dialog
    // says so and can still be closed.
    if (m_devices.isEmpty()) {
        take->setEnabled(false);
        m_status->setText(MessageText("NoCamera", QStringLiteral("未找到摄像头")));
        return;
    }
    // Nothing below this point runs without a camera, so m_session stays null then, and stopCamera
    // reaches it only when m_camera is set.
    m_session = std::make_unique<QMediaCaptureSession>();
    m_capture = new QImageCapture(this);
    m_session->setVideoOutput(video);
    m_session->setImageCapture(m_capture);
    connect(m_capture, &QImageCapture::imageAvailable, this,
            [this](int, const QVideoFrame& frame) { showTakenFrame(frame.toImage()); });
    connect(m_capture, &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString& text) { showCameraError(text); });
    for (const QCameraDevice& device : m_devices)
        m_cameraList->addItem(device.description());
    connect(m_cameraList, &QComboBox::currentIndexChanged, this, &TFrmPhoto::C_sxtChange);
    // The list was filled before currentIndexChanged was connected, so the first camera is started
    // by hand.
    C_sxtChange(m_cameraList->currentIndex());
}

TFrmPhoto::~TFrmPhoto() {
    // The camera is stopped before the session and camera members are destroyed.
    stopCamera();
}

void TFrmPhoto::done(int result) {
    // The camera stops on every way out of the dialog, before the base class finishes it.
    stopCamera();
    PhotoWorkDialog::done(result);
}

void TFrmPhoto::stopCamera() {
    if (!m_camera)
        return;
    m_camera->stop();
    // Detaching the camera from the session before reset keeps the session from holding a pointer
    // to a deleted camera.
    m_session->setCamera(nullptr);
    m_camera.reset();
}

void TFrmPhoto::C_sxtChange(int index) {
    stopCamera();
    m_status->clear();
    // Index -1 from an empty list, or any other out-of-range index, leaves no camera running.
    if (index < 0 || index >= m_devices.size())
        return;
    m_camera = std::make_unique<QCamera>(m_devices.at(index));
    connect(m_camera.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& text) { showCameraError(text); });
    m_session->setCamera(m_camera.get());
    m_camera->start();
}

void TFrmPhoto::S_TakeClick() {
    // A refused capture reports through errorOccurred.
    if (m_camera)
        m_capture->capture();
}

void TFrmPhoto::showTakenFrame(const QImage& frame) {
    if (frame.isNull())
        return;
    m_status->clear();
    // The frame is converted to 32-bit RGB, so the work area gets one fixed format whatever the
    // camera delivers.
    startWork(frame.convertToFormat(QImage::Format_RGB32));
}

void TFrmPhoto::showCameraError(const QString& text) {
    m_status->setText(text);
}

} // namespace tavrel::ui
