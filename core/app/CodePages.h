#pragma once

#include <QByteArray>
#include <optional>

namespace tavrel::app {

// `PageCode` 0 stands for the system's ANSI code page. The language files and settings this
// program meets were written on Chinese systems, so that page is GBK, the same code page the
// INI files default to.
inline constexpr int kSystemPageCode = 0;
inline constexpr const char* kSystemPageEncoding = "GBK";

// The Qt/ICU encoding name for a Windows code page number, or nothing for a number we do not
// know: a wrong guess would show every text of the language as garbage.
std::optional<QByteArray> EncodingForPageCode(int pageCode);

} // namespace tavrel::app
