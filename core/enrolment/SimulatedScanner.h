#pragma once

#include "Scanner.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <optional>

namespace tavrel::enrolment {

// A scanner without hardware, for demos, tests and machines without a scanner. Its fingers
// are the images in a folder (PNG or BMP, one finger each, in name order); a file
// "NAME.feature" beside "NAME.png" gives that finger's feature, else the image decides it.
// Nothing lies on the sensor until a presentation puts fingers there; each press stays for
// a few looks and is then lifted.
class SimulatedScanner : public Scanner {
public:
    enum class Presentation {
        SameFinger,      // the next finger of the folder, pressed twice
        OtherFinger,     // two different fingers, one press each
        NoFinger,        // nothing more on the sensor
        AlreadyEnrolled, // twice the finger of the last SameFinger presentation
    };
    struct Press {
        int finger = 0;       // index in the folder's fingers
        quint8 quality = 100; // the feature's first byte
        int looks = 2;        // looks at the sensor that see the finger before it is lifted
        quint8 smudge = 0;    // no two presses of a finger give quite the same feature
        bool readable = true; // false: too poor an image to give a feature
    };

    explicit SimulatedScanner(const QString& folder);

    // Writes count generated finger images into folder, for a demo without images at hand.
    static bool WriteSampleFingers(const QString& folder, int count);

    void present(Presentation presentation);
    void present(const QList<Press>& presses); // replaces whatever was still to come
    int fingerCount() const { return int(m_fingers.size()); }
    // The feature a press gives: the finger's own, with the press's quality and smudge.
    QByteArray pressFeature(const Press& press) const;

    bool find() override;
    bool open(quintptr windowHandle) override;
    void close() override;
    std::optional<QByteArray> captureImage() override;
    std::optional<QByteArray> extractFeature(const QByteArray& image) override;
    QImage toImage(const QByteArray& image) override;
    bool match(const QByteArray& featureA, const QByteArray& featureB) override;
    int matchMany(const QByteArray& feature, const QByteArray& table, int count) override;
    std::optional<QByteArray> unpackFeature(const QByteArray& templateFile) override;
    QString problem() const override { return m_problem; }

private:
    struct Finger {
        QByteArray image;   // kImageBytes grey pixels
        QByteArray feature; // kFeatureBytes, first byte left for the press's quality
    };

    mutable QMutex m_mutex;
    QByteArray featureOf(const Press& press) const; // with the mutex held
    QList<Finger> m_fingers;
    QList<std::optional<Press>> m_looks; // what each coming look sees; empty: nothing
    std::optional<Press> m_lastLook;
    int m_nextFinger = 0;
    int m_lastSame = 0;
    QString m_problem;
};

} // namespace tavrel::enrolment
