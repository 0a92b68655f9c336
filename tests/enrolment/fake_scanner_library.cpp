// A stand-in for the scanner library with the nine functions the program calls, for the
// tests only. A finger lies on the sensor for two looks out of three, so that every second
// press follows a lifted finger. It answers like a failing library when the program passes
// arguments other than those it must pass.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kSide = 280;
constexpr int kImageBytes = kSide * kSide;
constexpr int kFeatureBytes = 256;
constexpr int kCompared = 169;
constexpr int kFileBuffer = 512;
int looks = 0;

bool allZero(const char* buffer, int size) {
    return std::all_of(buffer, buffer + size, [](char c) { return c == 0; });
}

void put16(unsigned char* at, unsigned value) {
    at[0] = value & 0xFF;
    at[1] = (value >> 8) & 0xFF;
}
void put32(unsigned char* at, unsigned value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

} // namespace

FAKE_EXPORT short QorvFindDevice(char* buffer) {
    return allZero(buffer, 1024) ? 1 : 0;
}

#ifdef FAKE_OPEN_FAILS
FAKE_EXPORT short QorvOpenDevice(int, void*) {
    return -1;
}
#else
FAKE_EXPORT short QorvOpenDevice(int index, void*) {
    return index == 0 ? 0 : -1;
}
#endif

FAKE_EXPORT short QorvCloseDevice(int) {
    return 0;
}

FAKE_EXPORT short QorvGetImage(int index, unsigned char* image, short* finger) {
    *finger = (index == 0 && looks++ % 3 != 2) ? 1 : 0;
    for (int i = 0; i < kImageBytes; ++i)
        image[i] = *finger ? static_cast<unsigned char>((i / kSide * 3 + i % kSide) % 251) : 0;
    return 0;
}

FAKE_EXPORT short QorvProcess(unsigned char* image, unsigned char* feature, unsigned char* work,
                              int mode, int option) {
    if (mode != 1 || option != 1 || image[kSide + 1] == 0)
        return 1;
    std::memcpy(work, image, kImageBytes);
    for (int i = 0; i < kFeatureBytes; ++i)
        feature[i] = image[(i * 331) % kImageBytes];
    feature[0] = 0xC0; // a byte a template file must escape
    return 0;
}

#ifndef FAKE_WITHOUT_MATCHN
FAKE_EXPORT short QorvMatchN(unsigned char* feature, unsigned char* table, int count, int level) {
    if (level != 9)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (std::memcmp(feature, table + i * kFeatureBytes, kCompared) == 0)
            return static_cast<short>(i);
    }
    return -1;
}
#endif

FAKE_EXPORT short QorvMatch(unsigned char* a, unsigned char* b, int level) {
    return level == 9 && std::memcmp(a, b, kCompared) == 0 ? 0 : 1;
}

// A 24-bit bitmap of the grey image.
FAKE_EXPORT short QorvSaveHueBMPFile(const char* fileName, unsigned char* image) {
    unsigned char header[54] = {'B', 'M'};
    const int pixelBytes = kImageBytes * 3;
    put32(header + 2, 54 + pixelBytes);
    put32(header + 10, 54);
    put32(header + 14, 40);
    put32(header + 18, kSide);
    put32(header + 22, kSide);
    put16(header + 26, 1);
    put16(header + 28, 24);
    put32(header + 34, pixelBytes);
    FILE* file = std::fopen(fileName, "wb");
    if (!file)
        return 1;
    std::fwrite(header, 1, sizeof header, file);
    for (int y = kSide - 1; y >= 0; --y) {
        for (int x = 0; x < kSide; ++x) {
            const unsigned char grey = image[y * kSide + x];
            const unsigned char pixel[3] = {grey, grey, grey};
            std::fwrite(pixel, 1, 3, file);
        }
    }
    std::fclose(file);
    return 0;
}

// Unescapes the file and takes the two halves' bytes from their packets.
FAKE_EXPORT short QorvUnpackFeature(unsigned char* raw, unsigned char* a, unsigned char* b) {
    unsigned char plain[kFileBuffer] = {};
    int n = 0;
    bool escape = false;
    for (int i = 0; i < kFileBuffer && n < kFileBuffer; ++i) {
        if (raw[i] == 0xDB) {
            escape = true;
            continue;
        }
        plain[n++] = escape && raw[i] == 0xDC ? 0xC0 : escape && raw[i] == 0xDD ? 0xDB : raw[i];
        escape = false;
    }
    if (plain[0] != 0xC0 || plain[1] != 0x02 || plain[7] != 0xA9)
        return 1;
    std::memset(a, 0, kFeatureBytes);
    std::memset(b, 0, kFeatureBytes);
    std::memcpy(a, plain + 8, kCompared);
    std::memcpy(b, plain + 188, kCompared);
    return 0;
}
