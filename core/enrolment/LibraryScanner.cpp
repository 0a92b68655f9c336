/*
 * Puts a scanner library loaded at run time behind the Scanner interface. The constructor resolves
 * nine entry points into a Functions table and keeps that table only when every one resolves. Each
 * method checks the table first, so an unusable library returns false, nothing, -1 or a null image
 * without calling into it. Every call hands the library freshly made buffers of the sizes it
 * expects, so the caller's arrays are never written. open records whether the device opened, so
 * close, which the destructor also runs, only closes a device that is open.
 */
#include "LibraryScanner.h"

#include "EnrolmentLogging.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tavrel::enrolment {

#if defined(_WIN32)
// The library's calling convention on Windows; on other platforms the macro is empty.
#define TAVREL_SCANNER_CALL __stdcall
#else
#define TAVREL_SCANNER_CALL
#endif

namespace {

constexpr int kDeviceIndex = 0;
// The open result that means failure; any other value counts as an open device.
constexpr short kOpenFailed = -1;
// The library's own switches for feature extraction.
constexpr int kProcessMode = 1;
constexpr int kProcessOption = 1;
// The library's buffer for a template file's bytes; a file must fit in it.
constexpr int kTemplateFileBuffer = 512;

using Byte = unsigned char;
using FindDevice = short(TAVREL_SCANNER_CALL*)(char* buffer);
using OpenDevice = short(TAVREL_SCANNER_CALL*)(int index, void* windowHandle);
using CloseDevice = short(TAVREL_SCANNER_CALL*)(int index);
using GetImage = short(TAVREL_SCANNER_CALL*)(int index, Byte* image, short* fingerFlag);
using Process = short(TAVREL_SCANNER_CALL*)(Byte* image, Byte* feature, Byte* workImage, int mode,
                                            int option);
using SaveHueBMPFile = short(TAVREL_SCANNER_CALL*)(const char* fileName, Byte* image);
using Match = short(TAVREL_SCANNER_CALL*)(Byte* featureA, Byte* featureB, int level);
using MatchN = short(TAVREL_SCANNER_CALL*)(Byte* feature, Byte* table, int count, int level);
using UnpackFeature = short(TAVREL_SCANNER_CALL*)(Byte* raw, Byte* featureA, Byte* featureB);

// data() on a non-const QByteArray detaches it, so the library's writes land in this buffer alone.
Byte* bytes(QByteArray& buffer) {
    return reinterpret_cast<Byte*>(buffer.data());
}

// The library writes into whatever it is given, so every buffer it sees is a private copy
// of the size it expects.
QByteArray sized(const QByteArray& data, qsizetype size) {
    // Zero-filled first, so a short input is padded: a 100-byte feature copied into 256 bytes
    // leaves bytes 100 to 255 zero, and a 300-byte one is cut to 256.
    QByteArray buffer(size, '\0');
    std::copy_n(data.constData(), std::min(size, data.size()), buffer.data());
    return buffer;
}

} // namespace

// One pointer per library function, each cast to its own signature by resolve in the constructor.
struct LibraryScanner::Functions {
    FindDevice QorvFindDevice = nullptr;
    OpenDevice QorvOpenDevice = nullptr;
    CloseDevice QorvCloseDevice = nullptr;
    GetImage QorvGetImage = nullptr;
    Process QorvProcess = nullptr;
    SaveHueBMPFile QorvSaveHueBMPFile = nullptr;
    Match QorvMatch = nullptr;
    MatchN QorvMatchN = nullptr;
    UnpackFeature QorvUnpackFeature = nullptr;
};

// Each early return leaves m_functions null and m_problem saying why: no path, a load error, or
// the missing names.
LibraryScanner::LibraryScanner(const QString& path) : m_library(path) {
    if (path.isEmpty()) {
        m_problem = QStringLiteral("no scanner library is configured");
        return;
    }
    if (!m_library.load()) {
        m_problem = m_library.errorString();
        qCWarning(lcEnrolment) << "scanner library not loaded:" << m_problem;
        return;
    }
    auto functions = std::make_unique<Functions>();
    QStringList missing;
    // The cast takes the field's own pointer type, so one lambda serves all nine signatures; every
    // missing name is collected before giving up.
    const auto resolve = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(m_library.resolve(name));
        if (!function)
            missing << QString::fromLatin1(name);
    };
    resolve(functions->QorvFindDevice, "QorvFindDevice");
    resolve(functions->QorvOpenDevice, "QorvOpenDevice");
    resolve(functions->QorvCloseDevice, "QorvCloseDevice");
    resolve(functions->QorvGetImage, "QorvGetImage");
    resolve(functions->QorvProcess, "QorvProcess");
    resolve(functions->QorvSaveHueBMPFile, "QorvSaveHueBMPFile");
    resolve(functions->QorvMatch, "QorvMatch");
    resolve(functions->QorvMatchN, "QorvMatchN");
    resolve(functions->QorvUnpackFeature, "QorvUnpackFeature");
    if (!missing.isEmpty()) {
        m_problem = QStringLiteral("the scanner library %1 lacks %2")
                        .arg(path, missing.join(QStringLiteral(", ")));
        qCWarning(lcEnrolment).noquote() << m_problem;
        // Unloading here means no part of an incomplete library stays mapped.
        m_library.unload();
        return;
    }
    m_functions = std::move(functions);
}

LibraryScanner::~LibraryScanner() {
    close();
}

bool LibraryScanner::find() {
    if (!m_functions)
        return false;
    QByteArray buffer(kFindBufferBytes, '\0');
    // Only a positive result counts as found; what the library writes into the buffer is not read.
    return m_functions->QorvFindDevice(buffer.data()) > 0;
}

bool LibraryScanner::open(quintptr windowHandle) {
    if (!m_functions)
        return false;
    m_open = m_functions->QorvOpenDevice(kDeviceIndex, reinterpret_cast<void*>(windowHandle)) !=
             kOpenFailed;
    return m_open;
}

void LibraryScanner::close() {
    if (m_functions && m_open)
        m_functions->QorvCloseDevice(kDeviceIndex);
    m_open = false;
}

std::optional<QByteArray> LibraryScanner::captureImage() {
    if (!m_functions)
        return std::nullopt;
    QByteArray image(kImageBytes, '\0');
    short finger = 0;
    // The call's return value is not looked at; only the finger flag decides, and 0 means nothing
    // lies on the sensor.
    m_functions->QorvGetImage(kDeviceIndex, bytes(image), &finger);
    if (finger == 0)
        return std::nullopt;
    return image;
}

std::optional<QByteArray> LibraryScanner::extractFeature(const QByteArray& image) {
    if (!m_functions)
        return std::nullopt;
    QByteArray input = sized(image, kImageBytes);
    QByteArray work(kImageBytes, '\0');
    QByteArray feature(kFeatureBytes, '\0');
    // The work buffer is scratch space for the library; any nonzero result means the image gave no
    // feature.
    if (m_functions->QorvProcess(bytes(input), bytes(feature), bytes(work), kProcessMode,
                                 kProcessOption) != 0)
        return std::nullopt;
    return feature;
}

QImage LibraryScanner::toImage(const QByteArray& image) {
    if (!m_functions)
        return {};
    // The library only writes its picture to a file; a private temporary folder keeps it out
    // of the working folder and away from other programs.
    const QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString path = folder.filePath(QStringLiteral("finger.bmp"));
    QByteArray input = sized(image, kImageBytes);
    m_functions->QorvSaveHueBMPFile(QFile::encodeName(QDir::toNativeSeparators(path)).constData(),
                                    bytes(input));
    // The picture is read while the temporary folder still exists; it is removed as the function
    // returns. An unreadable file gives a null image.
    return QImage(path);
}

bool LibraryScanner::match(const QByteArray& featureA, const QByteArray& featureB) {
    if (!m_functions)
        return false;
    QByteArray a = sized(featureA, kFeatureBytes);
    QByteArray b = sized(featureB, kFeatureBytes);
    // A result of 0 means the two features match at kMatchLevel.
    return m_functions->QorvMatch(bytes(a), bytes(b), kMatchLevel) == 0;
}

int LibraryScanner::matchMany(const QByteArray& feature, const QByteArray& table, int count) {
    if (!m_functions || count <= 0)
        return -1;
    QByteArray probe = sized(feature, kFeatureBytes);
    // The table is padded or cut to exactly count entries: count 3 gives 768 bytes.
    QByteArray entries = sized(table, qsizetype(count) * kFeatureBytes);
    const int index = m_functions->QorvMatchN(bytes(probe), bytes(entries), count, kMatchLevel);
    // An index of count or more becomes -1.
    return index < count ? index : -1;
}

std::optional<QByteArray> LibraryScanner::unpackFeature(const QByteArray& templateFile) {
    // A file longer than the library's buffer is refused, since sized would silently cut it.
    if (!m_functions || templateFile.size() > kTemplateFileBuffer)
        return std::nullopt;
    QByteArray raw = sized(templateFile, kTemplateFileBuffer);
    QByteArray featureA(kFeatureBytes, '\0');
    QByteArray featureB(kFeatureBytes, '\0');
    if (m_functions->QorvUnpackFeature(bytes(raw), bytes(featureA), bytes(featureB)) != 0)
        return std::nullopt;
    // Only the first of the two unpacked features is returned.
    return featureA;
}

} // namespace tavrel::enrolment
