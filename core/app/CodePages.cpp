/*
 * Maps Windows code page numbers to encoding names through a fixed table. Page 0 is answered with
 * the system page's encoding before the table is searched. Numbers not in the table give nothing
 * rather than a fallback.
 */
#include "app/CodePages.h"

#include <array>
#include <utility>

namespace tavrel::app {

namespace {

struct CodePageName {
    int pageCode;
    const char* encoding;
};

// Names as ICU spells them, so that QStringDecoder and iconv both accept them.
constexpr std::array kCodePages{
    CodePageName{437, "IBM437"},        CodePageName{850, "IBM850"},
    CodePageName{866, "IBM866"},        CodePageName{874, "windows-874"},
    CodePageName{932, "Shift_JIS"},     CodePageName{936, "GBK"},
    CodePageName{949, "windows-949"},   CodePageName{950, "Big5"},
    CodePageName{1200, "UTF-16LE"},     CodePageName{1201, "UTF-16BE"},
    CodePageName{1250, "windows-1250"}, CodePageName{1251, "windows-1251"},
    CodePageName{1252, "windows-1252"}, CodePageName{1253, "windows-1253"},
    CodePageName{1254, "windows-1254"}, CodePageName{1255, "windows-1255"},
    CodePageName{1256, "windows-1256"}, CodePageName{1257, "windows-1257"},
    CodePageName{1258, "windows-1258"}, CodePageName{20127, "US-ASCII"},
    CodePageName{20866, "KOI8-R"},      CodePageName{21866, "KOI8-U"},
    CodePageName{28591, "ISO-8859-1"},  CodePageName{28592, "ISO-8859-2"},
    CodePageName{28595, "ISO-8859-5"},  CodePageName{28597, "ISO-8859-7"},
    CodePageName{28599, "ISO-8859-9"},  CodePageName{28605, "ISO-8859-15"},
    CodePageName{54936, "GB18030"},     CodePageName{65001, "UTF-8"},
};

} // namespace

std::optional<QByteArray> EncodingForPageCode(int pageCode) {
    // Page 0 never reaches the table, which has no row for it.
    if (pageCode == kSystemPageCode) {
        return QByteArray(kSystemPageEncoding);
    }
    // Linear search; each page number appears once in the table, so the first match is the only
    // one, e.g. 65001 gives "UTF-8".
    for (const auto& entry : kCodePages) {
        if (entry.pageCode == pageCode) {
            return QByteArray(entry.encoding);
        }
    }
    // An unknown page such as 1234 ends here with no value.
    return std::nullopt;
}

} // namespace tavrel::app
