// The photo-shaped selection under the mouse, the crop and resample that make a 100-pixel-wide
// photo, and the bitmap bytes of the `Picture` column in both directions.
#include "TwoHalvesPicture.h"
#include "photos/PhotoImage.h"
#include "photos/PhotoSelection.h"
#include "photos/PictureBlob.h"

#include <QBuffer>
#include <QPainter>
#include <QSet>
#include <QtEndian>
#include <QtTest>
#include <functional>

using namespace tavrel::photos;

using BytesChange = std::function<void(QByteArray&)>;
// QTest::addColumn and QFETCH need each column type known as a metatype; these let rows carry a
// byte-changing lambda, a corner and an optional corner.
Q_DECLARE_METATYPE(BytesChange)
Q_DECLARE_METATYPE(tavrel::photos::SelectionCorner)
Q_DECLARE_METATYPE(std::optional<tavrel::photos::SelectionCorner>)

namespace {

using tavrel::test::TwoHalves;

// Every selection test clamps against this 400 × 300 frame, so expected rectangles stop at x = 400
// and y = 300.
const QSize kImage(400, 300);

// Black and white alternate by the parity of x + y, so the picture holds exactly two colours and
// any blending while scaling would show as a third.
QImage Checkerboard(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? 0xffffffffu : 0xff000000u);
    return image;
}

// Every pixel differs from its neighbours, so a lost row or column shows.
QImage Gradient(QSize size, QImage::Format format) {
    // Pixels are written in ARGB32 with full alpha and converted only at the end, so setPixel
    // always works on one known format whatever format is asked for; pixel (1, 1), for example,
    // gets red 7, green 5, blue 2.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7) & 0xff, (y * 5) & 0xff, (x + y) & 0xff, 0xff));
    return image.convertToFormat(format);
}

// Both helpers write the value low byte first at byte offset at, the order of the bitmap header
// fields patched below; at must leave room inside bytes for the two or four bytes written.
void PutU16(QByteArray& bytes, int at, quint16 value) {
    qToLittleEndian(value, bytes.data() + at);
}
void PutU32(QByteArray& bytes, int at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}

} // namespace

class TestPhotoOperations : public QObject {
    Q_OBJECT
private slots:
    // Expected heights are width × 1.2 rounded to the nearest pixel: 3 gives 3.6 → 4 and 83 gives
    // 99.6 → 100, while 1 gives 1.2 → 1, so the rounding is not always upward.
    void heightFollowsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("3.6 rounds up") << 3 << 4;
        QTest::newRow("99.6 rounds up") << 83 << 100;
        QTest::newRow("photo box") << 100 << 120;
    }
    void heightFollowsWidth() {
        QFETCH(int, width);
        QFETCH(int, height);
        QCOMPARE(SelectionHeightFor(width), height);
    }

    // Drags over a 400 × 300 image.
    void dragSelection_data() {
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("selection");
        // Dragging 100 right and 40 down: a width of 100 needs a height of 120, which already
        // covers the 40, so the width decides the box.
        QTest::newRow("width leads")
            << QPoint(10, 10) << QPoint(110, 50) << QRect(10, 10, 100, 120);
        // Here the 120 pixels dragged down decide, and the width follows as 100.
        QTest::newRow("height leads")
            << QPoint(10, 10) << QPoint(20, 130) << QRect(10, 10, 100, 120);
        // The anchor (300, 250) becomes the bottom-right corner: the 100-wide box reaches back to
        // x = 200 and up 120 to y = 130.
        QTest::newRow("up and left")
            << QPoint(300, 250) << QPoint(200, 200) << QRect(200, 130, 100, 120);
        // Only 100 rows remain below y = 200, so the height caps at 100 and the width drops to 83,
        // whose height is 100, instead of the 300 dragged.
        QTest::newRow("stops at the bottom, shape kept")
            << QPoint(0, 200) << QPoint(300, 290) << QRect(0, 200, 83, 100);
        QTest::newRow("pointer beyond the right edge")
            << QPoint(350, 0) << QPoint(500, 10) << QRect(350, 0, 50, 60);
        // From (50, 100) toward (-100, -100), the 50 columns to the left cap the width, and the
        // 60-high box ends at the anchor, starting at y = 40.
        QTest::newRow("pointer beyond the top left")
            << QPoint(50, 100) << QPoint(-100, -100) << QRect(0, 40, 50, 60);
        // The anchor is first pulled into the image at (0, 0); the 30-pixel drag then gives 30 ×
        // 36.
        QTest::newRow("anchor outside the image")
            << QPoint(-20, -20) << QPoint(30, 0) << QRect(0, 0, 30, 36);
        // No movement must give the default QRect, not a zero-sized rectangle at the anchor, since
        // QCOMPARE checks position too.
        QTest::newRow("click without a drag") << QPoint(50, 50) << QPoint(50, 50) << QRect();
        // An anchor on x = 400 has no column left to grow into, so the result is empty as well.
        QTest::newRow("at the right edge, dragged outward")
            << QPoint(400, 10) << QPoint(450, 100) << QRect();
    }
    void dragSelection() {
        QFETCH(QPoint, anchor);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, selection);
        const QRect dragged = SelectionFromDrag(anchor, pointer, kImage);
        QCOMPARE(dragged, selection);
        // Beyond the listed rows, every non-empty result must keep the photo shape and lie wholly
        // inside the image.
        if (!dragged.isEmpty()) {
            QCOMPARE(dragged.height(), SelectionHeightFor(dragged.width()));
            QVERIFY(QRect(QPoint(0, 0), kImage).contains(dragged));
        }
    }

    void moveSelection_data() {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QRect>("moved");
        QTest::newRow("inside") << QPoint(50, 20) << QRect(60, 30, 100, 120);
        QTest::newRow("past the top left") << QPoint(-50, -50) << QRect(0, 0, 100, 120);
        // Clamping keeps the size: the farthest allowed top-left corner is (400 − 100, 300 − 120)
        // = (300, 180).
        QTest::newRow("past the bottom right") << QPoint(1000, 1000) << QRect(300, 180, 100, 120);
    }
    void moveSelection() {
        QFETCH(QPoint, offset);
        QFETCH(QRect, moved);
        QCOMPARE(MoveSelection(QRect(10, 10, 100, 120), offset, kImage), moved);
    }

    void resizeSelection_data() {
        QTest::addColumn<SelectionCorner>("corner");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("resized");
        // Dragging the bottom right to (60, 20) keeps (10, 10): 50 across gives 60 down.
        QTest::newRow("bottom right inward")
            << SelectionCorner::BottomRight << QPoint(60, 20) << QRect(10, 10, 50, 60);
        // The bottom-right corner (110, 130) is kept; reaching (0, 0) would need 110 × 132, but
        // only 130 rows lie above, so the height caps at 130, the width becomes 108 and the left
        // edge 110 − 108 = 2.
        QTest::newRow("top left to the image corner")
            << SelectionCorner::TopLeft << QPoint(0, 0) << QRect(2, 0, 108, 130);
        // The top right dragged past the kept bottom-left corner (10, 130) flips the box below and
        // left of it: 10 columns remain to the left, giving 10 × 12 from y = 130.
        QTest::newRow("top right across the opposite corner")
            << SelectionCorner::TopRight << QPoint(0, 200) << QRect(0, 130, 10, 12);
    }
    void resizeSelection() {
        QFETCH(SelectionCorner, corner);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, resized);
        QCOMPARE(ResizeSelection(QRect(10, 10, 100, 120), corner, pointer, kImage), resized);
    }

    // With tolerance 4 the test is per axis against the edges x = 10, x = 110, y = 10 and y = 130:
    // (6, 134) is 4 off on both axes and is taken, (5, 10) is 5 off in x and is not.
    void cornerUnderPointer_data() {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<std::optional<SelectionCorner>>("corner");
        const QRect selection(10, 10, 100, 120);
        QTest::newRow("top left") << selection << QPoint(12, 8)
                                  << std::optional(SelectionCorner::TopLeft);
        QTest::newRow("top right")
            << selection << QPoint(109, 11) << std::optional(SelectionCorner::TopRight);
        QTest::newRow("bottom left")
            << selection << QPoint(6, 134) << std::optional(SelectionCorner::BottomLeft);
        QTest::newRow("bottom right")
            << selection << QPoint(110, 130) << std::optional(SelectionCorner::BottomRight);
        QTest::newRow("inside") << selection << QPoint(60, 60) << std::optional<SelectionCorner>();
        QTest::newRow("just too far")
            << selection << QPoint(5, 10) << std::optional<SelectionCorner>();
        // An empty selection has no corners, even at (0, 0) where the default QRect sits.
        QTest::newRow("no selection")
            << QRect() << QPoint(0, 0) << std::optional<SelectionCorner>();
    }
    void cornerUnderPointer() {
        QFETCH(QRect, selection);
        QFETCH(QPoint, point);
        QFETCH(std::optional<SelectionCorner>, corner);
        QCOMPARE(CornerAt(selection, point, 4), corner);
    }

    // TwoHalves paints x < 200 red and the rest blue, so the colours at the crop's top-left and
    // bottom-right pixels show which part of the source was copied.
    void crop_data() {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        QTest::newRow("across the halves")
            << QRect(150, 0, 100, 120) << QSize(100, 120) << QColor(Qt::red) << QColor(Qt::blue);
        QTest::newRow("red half only")
            << QRect(20, 20, 50, 60) << QSize(50, 60) << QColor(Qt::red) << QColor(Qt::red);
        // The part beyond the image is clipped off: only 400 − 350 by 300 − 250 pixels remain, so
        // the crop is 50 × 50 and loses the photo shape.
        QTest::newRow("clipped at the corner")
            << QRect(350, 250, 100, 120) << QSize(50, 50) << QColor(Qt::blue) << QColor(Qt::blue);
        // A selection wholly outside gives a null image; the invalid QSize() marks that row.
        QTest::newRow("outside the image")
            << QRect(500, 500, 10, 12) << QSize() << QColor() << QColor();
    }
    void crop() {
        QFETCH(QRect, selection);
        QFETCH(QSize, size);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        const QImage cropped = CropToSelection(TwoHalves(kImage), selection);
        // A null result must match exactly the rows whose expected size is invalid.
        QCOMPARE(cropped.isNull(), !size.isValid());
        if (cropped.isNull())
            return;
        QCOMPARE(cropped.size(), size);
        QCOMPARE(cropped.pixelColor(0, 0), left);
        QCOMPARE(cropped.pixelColor(cropped.width() - 1, cropped.height() - 1), right);
    }

    // The width becomes 100 and the height scales with it, rounded: 40 × 100 / 33 ≈ 121.2 gives
    // 121, and 1000 × 1 shrinks to 0.1 rows yet keeps one.
    void resample_data() {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::newRow("photo shape down") << QSize(250, 300) << QSize(100, 120);
        QTest::newRow("height rounds") << QSize(33, 40) << QSize(100, 121);
        QTest::newRow("already 100 wide") << QSize(100, 137) << QSize(100, 137);
        QTest::newRow("flat keeps one row") << QSize(1000, 1) << QSize(100, 1);
        QTest::newRow("square up") << QSize(7, 7) << QSize(100, 100);
    }
    void resample() {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QCOMPARE(ResampleToWidth(Checkerboard(from), 100).size(), to);
    }

    // Without a filter no new colours appear, scaling either way.
    void resampleMixesNoColours_data() {
        QTest::addColumn<QSize>("from");
        QTest::newRow("up") << QSize(50, 60);
        QTest::newRow("down") << QSize(300, 360);
    }
    void resampleMixesNoColours() {
        QFETCH(QSize, from);
        const QImage resampled = ResampleToWidth(Checkerboard(from), 100);
        QSet<QRgb> colours;
        for (int y = 0; y < resampled.height(); ++y)
            for (int x = 0; x < resampled.width(); ++x)
                colours.insert(resampled.pixel(x, y));
        // Set equality also requires both colours to survive, so a grey from filtering or a lost
        // colour fails alike.
        QCOMPARE(colours, (QSet<QRgb>{0xffffffffu, 0xff000000u}));
    }

    // 11811 dots per metre is 300 dots per inch (300 / 0.0254 ≈ 11811). The 50 × 60 selection lies
    // in the red half and is enlarged to 100 × 120, so even its last pixel is red; an empty
    // selection gives no photo, and HasPhotoWidth refuses the 400-wide source and a null image.
    void cropPhotoIsPhotoWidthAt300Dpi() {
        const QImage photo = CropPhoto(TwoHalves(kImage), QRect(20, 20, 50, 60));
        QCOMPARE(photo.size(), QSize(100, 120));
        QVERIFY(HasPhotoWidth(photo));
        QCOMPARE(photo.dotsPerMeterX(), 11811);
        QCOMPARE(photo.dotsPerMeterY(), 11811);
        QCOMPARE(photo.pixelColor(99, 119), QColor(Qt::red));
        QVERIFY(CropPhoto(TwoHalves(kImage), QRect()).isNull());
        QVERIFY(!HasPhotoWidth(TwoHalves(kImage)));
        QVERIFY(!HasPhotoWidth(QImage()));
    }

    // Each row uses a different bitmap layout: 32-bit, 24-bit whose 33 × 3 = 99-byte rows need one
    // pad byte to reach a multiple of 4, an indexed palette, and one bit per pixel.
    void bitmapRoundTrip_data() {
        QTest::addColumn<QImage>("image");
        QTest::newRow("32-bit photo") << Gradient(QSize(100, 120), QImage::Format_RGB32);
        QTest::newRow("24-bit, rows padded") << Gradient(QSize(33, 17), QImage::Format_RGB888);
        QTest::newRow("grey palette") << Gradient(QSize(101, 9), QImage::Format_Indexed8);
        QTest::newRow("two colours")
            << Checkerboard(QSize(13, 5)).convertToFormat(QImage::Format_Mono);
    }
    // Dots per metre are set before encoding so the last check shows they survive; comparing after
    // conversion to RGB32 lets a different storage format pass as long as every pixel matches.
    void bitmapRoundTrip() {
        QFETCH(QImage, image);
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(11811);
        const QByteArray bytes = EncodePicture(image);
        QVERIFY(bytes.startsWith("BM"));
        const auto decoded = DecodePicture(bytes);
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), image.size());
        QCOMPARE(decoded->convertToFormat(QImage::Format_RGB32),
                 image.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(decoded->dotsPerMeterX(), 11811);
    }

    // A fully transparent pixel must come back as opaque white while the opaque green one keeps
    // its value; a null image encodes to no bytes at all.
    void transparencyLiesOnWhite() {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        image.setPixel(0, 0, 0xff00ff00u);
        const auto decoded = DecodePicture(EncodePicture(image));
        QVERIFY(decoded);
        QCOMPARE(decoded->pixel(0, 0), 0xff00ff00u);
        QCOMPARE(decoded->pixel(3, 3), 0xffffffffu);
        QVERIFY(EncodePicture(QImage()).isEmpty());
    }

    // A valid 24-bit picture of 33 × 17 pixels, then changed the way a damaged column might be.
    void garbageIsRefused_data() {
        // Offsets patched below follow the bitmap layout: a 14-byte file header with the
        // pixel-data offset at 10, then a 40-byte info header with its own size at 14, width at
        // 18, height at 22, planes at 26, bits per pixel at 28 and compression at 30.
        QTest::addColumn<BytesChange>("change");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("unchanged") << BytesChange([](QByteArray&) {}) << true;
        // A height of -17 flips the stored row order; the same byte count still fits, so the
        // picture is accepted at 33 × 17.
        QTest::newRow("stored bottom up, read top down")
            << BytesChange([](QByteArray& b) { PutU32(b, 22, quint32(-17)); }) << true;
        QTest::newRow("empty") << BytesChange([](QByteArray& b) { b.clear(); }) << false;
        QTest::newRow("signature only")
            << BytesChange([](QByteArray& b) { b.truncate(2); }) << false;
        QTest::newRow("wrong signature") << BytesChange([](QByteArray& b) { b[0] = 'X'; }) << false;
        QTest::newRow("PNG") << BytesChange([](QByteArray& b) {
            b.clear();
            QBuffer buffer(&b);
            buffer.open(QIODevice::WriteOnly);
            Gradient(QSize(33, 17), QImage::Format_RGB32).save(&buffer, "PNG");
        }) << false;
        // Cutting 10 bytes leaves 1744 of the 1754 needed, so the last row is incomplete.
        QTest::newRow("last row cut short")
            << BytesChange([](QByteArray& b) { b.chop(10); }) << false;
        QTest::newRow("pixels beyond the end")
            << BytesChange([](QByteArray& b) { PutU32(b, 10, quint32(b.size() + 1)); }) << false;
        // Offset 20 would start the pixels inside the 54 bytes of headers.
        QTest::newRow("pixels inside the header")
            << BytesChange([](QByteArray& b) { PutU32(b, 10, 20); }) << false;
        QTest::newRow("unknown header size")
            << BytesChange([](QByteArray& b) { PutU32(b, 14, 41); }) << false;
        QTest::newRow("zero width")
            << BytesChange([](QByteArray& b) { PutU32(b, 18, 0); }) << false;
        QTest::newRow("negative width")
            << BytesChange([](QByteArray& b) { PutU32(b, 18, quint32(-33)); }) << false;
        QTest::newRow("zero height")
            << BytesChange([](QByteArray& b) { PutU32(b, 22, 0); }) << false;
        QTest::newRow("wider than the limit, pixels present") << BytesChange([](QByteArray& b) {
            PutU32(b, 18, kMaxStoredPictureSide + 1);
            PutU32(b, 22, 1);
        }) << false;
        // 0x7fffffff rows of 100 bytes each would need far more than the 1754 bytes present.
        QTest::newRow("taller than any file")
            << BytesChange([](QByteArray& b) { PutU32(b, 22, 0x7fffffff); }) << false;
        QTest::newRow("two planes")
            << BytesChange([](QByteArray& b) { PutU16(b, 26, 2); }) << false;
        QTest::newRow("seven bits")
            << BytesChange([](QByteArray& b) { PutU16(b, 28, 7); }) << false;
        // Compression 4 announces embedded JPEG data and 1 run-length coding, which the format
        // defines only for 8-bit pixels.
        QTest::newRow("JPEG inside")
            << BytesChange([](QByteArray& b) { PutU32(b, 30, 4); }) << false;
        QTest::newRow("run lengths at 24 bits")
            << BytesChange([](QByteArray& b) { PutU32(b, 30, 1); }) << false;
    }
    void garbageIsRefused() {
        QFETCH(BytesChange, change);
        QFETCH(bool, accepted);
        const QImage original = Gradient(QSize(33, 17), QImage::Format_RGB888);
        QByteArray bytes = EncodePicture(original);
        // 33 pixels at 3 bytes make 99 per row, padded to 100; with both headers and no palette
        // that is 14 + 40 + 1700 = 1754 bytes, the layout every change above assumes.
        QCOMPARE(bytes.size(), 14 + 40 + 17 * 100);
        change(bytes);
        const auto decoded = DecodePicture(bytes);
        QCOMPARE(decoded.has_value(), accepted);
        // An accepted picture must still report its 33 × 17 size, whichever row order it claimed.
        if (decoded)
            QCOMPARE(decoded->size(), original.size());
    }
};

// Creates a QCoreApplication rather than a GUI application and runs each private slot as a test,
// each _data slot feeding its rows.
QTEST_GUILESS_MAIN(TestPhotoOperations)
#include "test_photo_operations.moc"
