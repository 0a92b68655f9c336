#pragma once

#include "photos/PhotoWorkDialog.h"

#include <QCameraDevice>
#include <QList>
#include <memory>

class QCamera;
class QComboBox;
class QImageCapture;
class QLabel;
class QMediaCaptureSession;
class QPushButton;

namespace tavrel::ui {

// `TFrmPhoto`: a photo taken with a camera. The chosen camera runs into the live preview while
// the dialog is open; a frame is taken into memory and worked on like a picture. Without a
// camera the whole button row is disabled and only the window's close button is left.
class TFrmPhoto : public PhotoWorkDialog {
    Q_OBJECT
public:
    explicit TFrmPhoto(NoticeFunction notice = {}, QWidget* parent = nullptr);
    ~TFrmPhoto() override;

    void done(int result) override;

private:
    void C_sxtChange(int index);
    void S_TakeClick();
    void showTakenFrame(const QImage& frame);
    void showCameraError(const QString& text);
    void stopCamera();

    QList<QCameraDevice> m_devices;
    QComboBox* m_cameraList;
    QLabel* m_status;
    // Only with a camera: the session, and the camera chosen in the list.
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    QImageCapture* m_capture = nullptr;
};

} // namespace tavrel::ui
