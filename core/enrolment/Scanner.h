#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace tavrel::enrolment {

// Sizes the scanner library works with: a 280 x 280 grey image and a 256-byte feature, of
// which the first 169 bytes go into a template file.
inline constexpr int kImageSide = 280;
inline constexpr int kImageBytes = kImageSide * kImageSide;
inline constexpr int kFeatureBytes = 256;
inline constexpr int kFindBufferBytes = 1024;
inline constexpr int kMatchLevel = 9;

// A fingerprint scanner attached to the PC. Calls come from one thread at a time, never the
// user-interface thread, since some of them wait on the device.
class Scanner {
public:
    virtual ~Scanner() = default;

    // Whether a scanner is attached; false too when the scanner cannot be used at all.
    virtual bool find() = 0;
    // windowHandle: the native handle of the panel that shows the finger, or 0.
    virtual bool open(quintptr windowHandle) = 0;
    virtual void close() = 0;

    // One look at the sensor: the image when a finger lies on it, nothing otherwise.
    virtual std::optional<QByteArray> captureImage() = 0;
    // The feature of a captured image, or nothing when the image is not good enough.
    virtual std::optional<QByteArray> extractFeature(const QByteArray& image) = 0;
    // The captured image for display.
    virtual QImage toImage(const QByteArray& image) = 0;

    virtual bool match(const QByteArray& featureA, const QByteArray& featureB) = 0;
    // table: count features of kFeatureBytes each. The index of a matching one, or -1.
    virtual int matchMany(const QByteArray& feature, const QByteArray& table, int count) = 0;
    // The feature held by the raw bytes of a template file, or nothing when they hold none.
    virtual std::optional<QByteArray> unpackFeature(const QByteArray& templateFile) = 0;

    // Why the scanner cannot be used, for the log; empty when nothing is known.
    virtual QString problem() const { return {}; }
};

} // namespace tavrel::enrolment
