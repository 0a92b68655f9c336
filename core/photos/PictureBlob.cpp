/*
 * Stores photos as bitmap files and reads them back with checks. Encoding flattens any alpha onto
 * white and saves through Qt's bitmap writer. Decoding first parses the file and bitmap headers
 * itself and rejects anything outside the accepted sizes, depths and compressions. For
 * uncompressed data it also requires every padded pixel row to be present. Only then does Qt
 * decode the bytes, and the result must match the header's width and height.
 */
#include "photos/PictureBlob.h"

#include <QBuffer>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace tavrel::photos {

namespace {

// The file header is 14 bytes, and the bitmap header follows at offset 14.
constexpr qsizetype kFileHeaderSize = 14;
constexpr quint32 kCoreHeaderSize = 12; // the oldest header: 16-bit sizes
constexpr quint32 kInfoHeaderSizes[] = {40, 52, 56, 64, 108, 124};
// Offset 34: width, height, planes, bit count and compression end at byte 33.
constexpr qsizetype kInfoFieldsEnd = kFileHeaderSize + 20; // through the compression field

enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

// Bitmap fields are little-endian.
quint16 U16(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.data() + at);
}
quint32 U32(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

struct BitmapHeader {
    qint64 width = 0;
    qint64 height = 0; // negative: rows stored top down
    quint16 planes = 0;
    quint16 bitCount = 0;
    quint32 compression = Rgb;
    quint32 pixelOffset = 0;
};

std::optional<BitmapHeader> ReadHeader(QByteArrayView bytes) {
    // The shortest file accepted holds the signature, the rest of the file header and a 12-byte
    // core header: 26 bytes.
    if (bytes.size() < kFileHeaderSize + qsizetype(kCoreHeaderSize) || bytes[0] != 'B' ||
        bytes[1] != 'M')
        return std::nullopt;
    BitmapHeader header;
    // The offset of the pixel data is stored at byte 10 of the file header.
    header.pixelOffset = U32(bytes, 10);
    const quint32 headerSize = U32(bytes, kFileHeaderSize);
    if (headerSize == kCoreHeaderSize) {
        // Core headers carry unsigned 16-bit sizes, so their height is never negative.
        header.width = U16(bytes, 18);
        header.height = U16(bytes, 20);
        header.planes = U16(bytes, 22);
        header.bitCount = U16(bytes, 24);
    } else if (std::find(std::begin(kInfoHeaderSizes), std::end(kInfoHeaderSizes), headerSize) !=
                   std::end(kInfoHeaderSizes) &&
               bytes.size() >= kInfoFieldsEnd) {
        // Info headers carry signed 32-bit sizes; reading them as `qint32` keeps a negative,
        // top-down height.
        header.width = qint32(U32(bytes, 18));
        header.height = qint32(U32(bytes, 22));
        header.planes = U16(bytes, 26);
        header.bitCount = U16(bytes, 28);
        header.compression = U32(bytes, 30);
    } else {
        return std::nullopt;
    }
    // Pixel data must start after both headers and inside the bytes. Example: with a 40-byte
    // header, the offset must be at least 54.
    if (header.pixelOffset < kFileHeaderSize + headerSize || header.pixelOffset > bytes.size())
        return std::nullopt;
    return header;
}

bool Plausible(const BitmapHeader& header, qsizetype pixelBytes) {
    if (header.planes != 1 || header.width <= 0 || header.width > kMaxStoredPictureSide ||
        header.height == 0 || std::abs(header.height) > kMaxStoredPictureSide)
        return false;
    switch (header.compression) {
    case Rle8:
        // Compressed data is accepted only bottom-up (positive height) and returns here, so the
        // row check below applies only to `Rgb` and `BitFields`.
        return header.bitCount == 8 && header.height > 0;
    case Rle4:
        return header.bitCount == 4 && header.height > 0;
    case BitFields:
        if (header.bitCount != 16 && header.bitCount != 32)
            return false;
        break;
    case Rgb:
        if (header.bitCount != 1 && header.bitCount != 4 && header.bitCount != 8 &&
            header.bitCount != 16 && header.bitCount != 24 && header.bitCount != 32)
            return false;
        break;
    default:
        return false;
    }
    // Uncompressed rows are padded to four bytes; all of them must be there.
    const qint64 rowBytes = (header.width * header.bitCount + 31) / 32 * 4;
    return rowBytes * std::abs(header.height) <= pixelBytes;
}

} // namespace

QByteArray EncodePicture(const QImage& image) {
    if (image.isNull())
        return {};
    QImage opaque = image;
    // Painting onto a white RGB32 image drops the alpha channel and keeps the source's resolution.
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.setDotsPerMeterX(image.dotsPerMeterX());
        opaque.setDotsPerMeterY(image.dotsPerMeterY());
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save gives empty bytes, the same as a null image.
    if (!opaque.save(&buffer, "BMP"))
        return {};
    return bytes;
}

std::optional<QImage> DecodePicture(QByteArrayView bytes) {
    const auto header = ReadHeader(bytes);
    // `ReadHeader` has already ensured the offset is within the bytes, so the pixel byte count is
    // never negative.
    if (!header || !Plausible(*header, bytes.size() - header->pixelOffset))
        return std::nullopt;
    QImage image = QImage::fromData(bytes, "BMP");
    // Rejects a result whose size differs from what the header declared.
    if (image.isNull() || image.width() != header->width ||
        image.height() != std::abs(header->height))
        return std::nullopt;
    return image;
}

} // namespace tavrel::photos
