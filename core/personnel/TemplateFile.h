#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavrel::personnel {

// Every fingerprint template the program holds is a file "Template/<number>_<0|1>.qorv" in
// the program folder: suffix 0 for fingerprint 1, 1 for fingerprint 2. The file's existence
// is what says a person has that fingerprint.
QString TemplateFilePath(const QString& programFolder, std::uint32_t number, int slot);

// The file's bytes: two packets, each a boundary byte, a type, zeros, the length 169, a half
// of the template and the sum of those bytes, with the half and the sum escaped so that no
// 0xC0 appears between the boundaries.
QByteArray EncodeTemplateFile(QByteArrayView firstHalf, QByteArrayView secondHalf);
// The 338 template bytes, or nothing for a file too short, too long or whose sums differ.
std::optional<QByteArray> DecodeTemplateFile(QByteArrayView file);

// Written whole to a temporary file and renamed over any existing one, so that a crash
// leaves the old file or the new one, never half of either.
bool WriteTemplateFile(const QString& path, QByteArrayView firstHalf, QByteArrayView secondHalf);
std::optional<QByteArray> ReadTemplateFile(const QString& path);

} // namespace tavrel::personnel
