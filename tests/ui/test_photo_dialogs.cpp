// The photo dialogs on the offscreen platform: a picture read from a PNG or JPEG file through
// the browse dialog, selected with the mouse, cropped and resampled to the 100-pixel photo and
// saved; the notices for a crop without selection and a save of the wrong width; the zoom bar
// and the view following each other; the clipboard left as the administrator had it; the
// camera dialog on a machine without a camera; both dialogs in Chinese and English.
#include "DialogFixture.h"
#include "TwoHalvesPicture.h"
#include "app/LanguageTexts.h"
#include "photos/PhotoDialog.h"
#include "photos/PhotoView.h"
#include "photos/Photos.h"
#include "photos/PictureDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMediaDevices>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <functional>

using namespace tavrel;
using test::Control;
using test::TwoHalves;

namespace {

const QString kMsg96 = QStringLiteral("尚未选择任何区域！");
const QString kMsg97 = QStringLiteral("照片尺寸不对，请选择合适的图片范围裁剪后保存！");

// Red within what JPEG compression leaves of it.
bool Reddish(QColor colour) {
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

// Types the file's path into the browse dialog that S_Select opens, once it is up, and opens
// it. (selectFile leaves the name field alone while the field has the focus.) A dialog that
// does not close is cancelled, so that the test fails instead of waiting for ever.
void ChooseInBrowseDialog(QWidget* owner, const QString& path, int triesLeft = 500) {
    QTimer::singleShot(10, owner, [owner, path, triesLeft] {
        auto* browse = owner->findChild<QFileDialog*>(QStringLiteral("OpenPictureDialog1"));
        auto* name =
            browse ? browse->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (name && browse->isVisible()) {
            name->setText(path);
            static_cast<QDialog*>(browse)->accept(); // QFileDialog hides it
            if (browse->isVisible() && triesLeft == 0)
                browse->reject();
            if (!browse->isVisible())
                return;
        }
        if (triesLeft > 0)
            ChooseInBrowseDialog(owner, path, triesLeft - 1);
    });
}

// A drag on the canvas in canvas pixels.
void Drag(QWidget* canvas, QPoint from, QPoint to) {
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
}

QSlider* ZoomBar(QWidget* dialog) {
    return Control<QSlider>(dialog, "TrackBar1");
}

// Runs `action` on the modal dialog once it is up. A dialog the action left open is closed, so
// that exec() returns and the test fails instead of waiting for ever.
void OnModalDialog(std::function<void(QWidget*)> action, int triesLeft = 500) {
    QTimer::singleShot(10, [action, triesLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (triesLeft > 0)
                OnModalDialog(action, triesLeft - 1);
            return;
        }
        action(modal);
        if (modal->isVisible())
            modal->close();
    });
}

// A picture dialog shown, with the picture of a file in the temporary folder opened through
// the browse button.
struct PictureSession {
    QTemporaryDir dir;
    test::NoticeRecorder notices;
    ui::TFrmPicture dialog{{}, notices.function()};

    bool open(const QImage& picture, const char* fileName, const char* format = nullptr) {
        const QString path = dir.filePath(QString::fromLatin1(fileName));
        if (!picture.save(path, format))
            return false;
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return false;
        ChooseInBrowseDialog(&dialog, path);
        test::Click(&dialog, "S_Select");
        return !dialog.view().image().isNull();
    }
    QWidget* canvas() const { return dialog.view().canvas(); }
    const QImage& shown() const { return dialog.view().image(); }
};

} // namespace

class TestPhotoDialogs : public QObject {
    Q_OBJECT
private slots:
    // Browse, select, crop, crop again, restore, crop and save.
    void photoFromPictureFile_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("PNG") << QStringLiteral("portrait.png");
        QTest::newRow("JPEG") << QStringLiteral("portrait.jpg");
    }
    void photoFromPictureFile() {
        QFETCH(QString, fileName);
        PictureSession session;
        QVERIFY(session.open(TwoHalves(QSize(400, 300)), qPrintable(fileName)));
        QCOMPARE(session.shown().size(), QSize(400, 300));

        Drag(session.canvas(), QPoint(20, 20), QPoint(70, 80));
        QCOMPARE(session.dialog.view().selection(), QRect(20, 20, 50, 60));
        test::Click(&session.dialog, "S_Cut");
        QCOMPARE(session.shown().size(), QSize(100, 120));
        QVERIFY(session.dialog.view().selection().isEmpty());
        QVERIFY(Reddish(session.shown().pixelColor(0, 0)));
        QVERIFY(Reddish(session.shown().pixelColor(99, 119)));
        QCOMPARE(session.shown().dotsPerMeterX(), 11811);

        // A second crop of a part still ends 100 pixels wide.
        Drag(session.canvas(), QPoint(10, 10), QPoint(60, 40));
        test::Click(&session.dialog, "S_Cut");
        QCOMPARE(session.shown().size(), QSize(100, 120));

        test::Click(&session.dialog, "S_Restore");
        QCOMPARE(session.shown().size(), QSize(400, 300));
        const double fit = session.dialog.view().zoom();
        const QSize room = session.dialog.view().viewport()->size();
        QCOMPARE(fit, 100 * std::min(room.width() / 400.0, room.height() / 300.0));
        QCOMPARE(ZoomBar(&session.dialog)->value(), qRound(fit));

        // Across the halves: the left of the photo red, the right blue.
        const double scale = fit / 100;
        Drag(session.canvas(), QPoint(qRound(150 * scale), 0),
             QPoint(qRound(250 * scale), qRound(120 * scale)));
        const QRect selected = session.dialog.view().selection();
        QVERIFY(selected.left() < 200 && selected.right() >= 200);
        test::Click(&session.dialog, "S_Cut");
        test::Click(&session.dialog, "S_Save");
        QCOMPARE(session.dialog.result(), QDialog::Accepted);
        const QImage photo = session.dialog.photo();
        QCOMPARE(photo.width(), 100);
        QVERIFY(Reddish(photo.pixelColor(0, 0)));
        QVERIFY(!Reddish(photo.pixelColor(99, 0)));
        QVERIFY(session.notices.texts().isEmpty());
    }

    // What a button does in each state, with the notices it shows.
    void buttonRules_data() {
        QTest::addColumn<QSize>("picture"); // invalid: nothing opened
        QTest::addColumn<QRect>("drag");    // from top left to bottom right, canvas pixels
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QSize>("shown");
        const QSize wide(400, 300);
        QTest::newRow("save before cropping")
            << wide << QRect() << QStringList{"S_Save"} << QStringList{kMsg97} << false << wide;
        QTest::newRow("crop without a selection")
            << wide << QRect() << QStringList{"S_Cut"} << QStringList{kMsg96} << false << wide;
        QTest::newRow("a click is no selection")
            << wide << QRect(50, 50, 0, 0) << QStringList{"S_Cut", "S_Save"}
            << QStringList{kMsg96, kMsg97} << false << wide;
        QTest::newRow("already 100 wide saves without cropping")
            << QSize(100, 37) << QRect() << QStringList{"S_Save"} << QStringList{} << true
            << QSize(100, 37);
        QTest::newRow("crop then save")
            << wide << QRect(0, 0, 100, 120) << QStringList{"S_Cut", "S_Save"} << QStringList{}
            << true << QSize(100, 120);
        QTest::newRow("restore drops the crop")
            << wide << QRect(0, 0, 100, 120) << QStringList{"S_Cut", "S_Restore", "S_Save"}
            << QStringList{kMsg97} << false << wide;
        QTest::newRow("nothing opened: nothing happens")
            << QSize() << QRect() << QStringList{"S_Cut", "S_Save", "S_Restore"} << QStringList{}
            << false << QSize();
    }
    void buttonRules() {
        QFETCH(QSize, picture);
        QFETCH(QRect, drag);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, notices);
        QFETCH(bool, saved);
        QFETCH(QSize, shown);
        PictureSession session;
        if (picture.isValid())
            QVERIFY(session.open(TwoHalves(picture), "picture.png"));
        else
            session.dialog.show();
        // Without a picture they cannot act, and say so by being disabled.
        for (const char* name : {"S_Cut", "S_Save", "S_Restore"})
            QVERIFY2(Control<QPushButton>(&session.dialog, name)->isEnabled() == picture.isValid(),
                     name);
        if (!drag.isNull())
            Drag(session.canvas(), drag.topLeft(),
                 drag.topLeft() + QPoint(drag.width(), drag.height()));
        for (const QString& name : clicks)
            test::Click(&session.dialog, qPrintable(name));
        QCOMPARE(session.notices.texts(), notices);
        QCOMPARE(session.dialog.result() == QDialog::Accepted, saved);
        QCOMPARE(session.dialog.photo().isNull(), !saved);
        QCOMPARE(session.shown().isNull() ? QSize() : session.shown().size(), shown);
    }

    void unreadableFileIsReportedAndChangesNothing() {
        PictureSession session;
        QVERIFY(session.open(TwoHalves(QSize(120, 90)), "good.png"));
        const QString broken = session.dir.filePath(QStringLiteral("broken.png"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG not really");
        file.close();
        ChooseInBrowseDialog(&session.dialog, broken);
        test::Click(&session.dialog, "S_Select");
        QCOMPARE(session.notices.texts(), QStringList{QStringLiteral("无法读取这个图像文件：\n") +
                                                      QDir::toNativeSeparators(broken)});
        QCOMPARE(session.shown().size(), QSize(120, 90));
    }

    // Drawn, moved and resized at 200 %: the mouse works in canvas pixels, the selection in
    // picture pixels.
    void mouseSelectionAtZoom() {
        PictureSession session;
        QVERIFY(session.open(TwoHalves(QSize(400, 300)), "picture.png"));
        ZoomBar(&session.dialog)->setValue(200);
        QCOMPARE(session.dialog.view().zoom(), 200.0);
        QCOMPARE(session.canvas()->size(), QSize(800, 600));

        Drag(session.canvas(), QPoint(40, 40), QPoint(140, 100));
        QCOMPARE(session.dialog.view().selection(), QRect(20, 20, 50, 60));
        Drag(session.canvas(), QPoint(60, 60), QPoint(80, 80)); // inside: moves
        QCOMPARE(session.dialog.view().selection(), QRect(30, 30, 50, 60));
        Drag(session.canvas(), QPoint(160, 180), QPoint(100, 100)); // bottom right corner
        QCOMPARE(session.dialog.view().selection(), QRect(30, 30, 20, 24));
        // Beyond the picture: the selection stops at its edges and the view scrolls along.
        QCOMPARE(session.dialog.view().horizontalScrollBar()->value(), 0);
        Drag(session.canvas(), QPoint(600, 400), QPoint(2000, 2000));
        QCOMPARE(session.dialog.view().selection(), QRect(300, 200, 83, 100));
        QCOMPARE(session.dialog.view().horizontalScrollBar()->value(),
                 session.dialog.view().horizontalScrollBar()->maximum());
        QCOMPARE(session.dialog.view().verticalScrollBar()->value(),
                 session.dialog.view().verticalScrollBar()->maximum());
    }

    // The bar sets the zoom; a zoom made with the wheel moves the bar to its rounded value
    // without the view taking the rounded value back.
    void zoomBarAndViewFollowEachOther() {
        PictureSession session;
        QVERIFY(session.open(TwoHalves(QSize(400, 300)), "picture.png"));
        QSlider* bar = ZoomBar(&session.dialog);
        QCOMPARE(bar->minimum(), 1);
        QCOMPARE(bar->maximum(), 500);
        QCOMPARE(bar->tickInterval(), 10);
        QCOMPARE(bar->value(), 100);

        bar->setValue(250);
        QCOMPARE(session.dialog.view().zoom(), 250.0);
        QCOMPARE(session.canvas()->size(), QSize(1000, 750));

        const QPoint centre = session.dialog.view().viewport()->rect().center();
        QWheelEvent wheel(centre, session.dialog.view().viewport()->mapToGlobal(centre), {},
                          QPoint(0, QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(session.dialog.view().viewport(), &wheel);
        QCOMPARE(session.dialog.view().zoom(), 312.5);
        QCOMPARE(bar->value(), 313);

        bar->setValue(500);
        QApplication::sendEvent(session.dialog.view().viewport(), &wheel);
        QCOMPARE(session.dialog.view().zoom(), 500.0);
        QCOMPARE(bar->value(), 500);
    }

    // The crop happens in memory: what the administrator copied is still there afterwards.
    void cropLeavesTheClipboardAlone() {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("copied by the administrator"));
        PictureSession session;
        QVERIFY(session.open(TwoHalves(QSize(400, 300)), "picture.png"));
        Drag(session.canvas(), QPoint(20, 20), QPoint(70, 80));
        test::Click(&session.dialog, "S_Cut");
        QCOMPARE(session.shown().width(), 100);
        QCOMPARE(clipboard->text(), QStringLiteral("copied by the administrator"));
        QVERIFY(!clipboard->mimeData()->hasImage());
    }

    // The editor's entry points, each through its modal dialog.
    void editorEntryPoints() {
        QImage current = TwoHalves(QSize(100, 120));
        OnModalDialog([](QWidget* modal) { test::Click(modal, "S_Save"); });
        const auto kept = ui::PickPicture(nullptr, current);
        QVERIFY(kept);
        QCOMPARE(kept->convertToFormat(QImage::Format_RGB32), current);

        OnModalDialog([](QWidget* modal) {
            test::Click(modal, "S_Restore");
            test::Click(modal, "S_Exit");
        });
        QVERIFY(!ui::PickPicture(nullptr, TwoHalves(QSize(300, 200))));

        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera; only the dialog without one is checked here");
        // Closed with its own button.
        OnModalDialog([](QWidget* modal) { test::Click(modal, "S_Exit"); });
        QVERIFY(!ui::TakePhoto(nullptr));
    }

    void cameraDialogWithoutCamera() {
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera; the dialog without one is what is checked here");
        test::NoticeRecorder notices;
        ui::TFrmPhoto dialog(notices.function());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("照片拍摄"));
        QCOMPARE(Control<QComboBox>(&dialog, "C_sxt")->count(), 0);
        for (const char* name : {"S_Take", "S_Save", "S_Restore", "S_Cut"}) {
            auto* button = Control<QPushButton>(&dialog, name);
            QVERIFY2(button, name);
            QVERIFY2(!button->isEnabled(), name);
        }
        // It says why, and can be closed.
        QCOMPARE(Control<QLabel>(&dialog, "L_CameraStatus")->text(),
                 QStringLiteral("未找到摄像头"));
        QVERIFY(Control<QPushButton>(&dialog, "S_Exit")->isEnabled());
        QCOMPARE(Control<QPushButton>(&dialog, "S_Take")->text(), QStringLiteral("拍照"));
        QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("PhotoDialog")));
        QVERIFY(dialog.close());
        QVERIFY(notices.texts().isEmpty());
    }

    void screenshotsInChineseAndEnglish() {
        {
            PictureSession session;
            QVERIFY(session.open(TwoHalves(QSize(400, 300)), "picture.png"));
            QCOMPARE(session.dialog.windowTitle(), QStringLiteral("照片处理"));
            Drag(session.canvas(), QPoint(150, 40), QPoint(250, 100));
            QVERIFY(test::SaveScreenshot(&session.dialog, QStringLiteral("PictureDialog")));
        }
        test::BuiltInLanguageGuard guard;
        const auto english =
            app::LanguageTexts::load(QStringLiteral(TAVREL_LANG_DIR "/English.ini"));
        QVERIFY2(english.texts, qPrintable(english.error));
        app::SetActiveLanguage(english.texts);

        PictureSession session;
        QCOMPARE(session.dialog.windowTitle(), QStringLiteral("Edit Photo"));
        QCOMPARE(Control<QPushButton>(&session.dialog, "S_Select")->text(),
                 QStringLiteral("Browse"));
        QCOMPARE(Control<QPushButton>(&session.dialog, "S_Cut")->text(), QStringLiteral("Crop"));
        QCOMPARE(Control<QLabel>(&session.dialog, "Lbl_TrackBar1")->text(), QStringLiteral("Zoom"));
        QVERIFY(ui::TFrmPicture::PictureFilter().startsWith(QStringLiteral("Image files (")));
        QVERIFY(ui::TFrmPicture::PictureFilter().contains(QStringLiteral("*.jpg")));
        QVERIFY(session.open(TwoHalves(QSize(400, 300)), "picture.png"));
        Drag(session.canvas(), QPoint(150, 40), QPoint(250, 100));
        QVERIFY(test::SaveScreenshot(&session.dialog, QStringLiteral("PictureDialog_English")));

        ui::TFrmPhoto camera;
        QCOMPARE(camera.windowTitle(), QStringLiteral("Take Photo"));
        QCOMPARE(Control<QPushButton>(&camera, "S_Take")->text(), QStringLiteral("Capture"));
        QCOMPARE(Control<QLabel>(&camera, "Lbl_C_sxt")->text(), QStringLiteral("Camera:"));
        if (QMediaDevices::videoInputs().isEmpty()) {
            QCOMPARE(Control<QLabel>(&camera, "L_CameraStatus")->text(),
                     QStringLiteral("No camera found"));
            QVERIFY(Control<QPushButton>(&camera, "S_Exit")->isEnabled());
        }
        QVERIFY(test::SaveScreenshot(&camera, QStringLiteral("PhotoDialog_English")));
    }
};

QTEST_MAIN(TestPhotoDialogs)
#include "test_photo_dialogs.moc"
