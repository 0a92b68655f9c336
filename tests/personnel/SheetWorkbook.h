#pragma once

// Workbooks made part by part, as any program may write them: the tests shape the sheet's XML
// freely, down to a sheet that declares a million rows in a file of a few tens of kilobytes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <zip.h>

namespace tavrel::test {

// One `<c>` holding inline text.
inline QByteArray TextCell(const QByteArray& reference, const QByteArray& text) {
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// Writes an .xlsx file whose one sheet has `rows` rows, the XML of row n (from 1), its `<row>`
// element included, given by `rowXml`; false when the file cannot be made.
inline bool WriteSheetWorkbook(const QString& path, int rows,
                               const std::function<QByteArray(int)>& rowXml) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool written = true;
    const auto member = [&](const char* name, const std::function<void(QByteArray&)>& fill) {
        zip_fileinfo info{};
        if (!written || zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr,
                                              Z_DEFLATED, Z_BEST_COMPRESSION, 1) != ZIP_OK) {
            written = false;
            return;
        }
        QByteArray rest; // what `fill` left unwritten
        fill(rest);
        written =
            written && zipWriteInFileInZip(zip, rest.constData(), unsigned(rest.size())) == ZIP_OK;
        written = zipCloseFileInZip(zip) == ZIP_OK && written;
    };
    member("[Content_Types].xml", [](QByteArray& out) {
        out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
              "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
              "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
              "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";
    });
    member("xl/workbook.xml", [](QByteArray& out) {
        out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    });
    member("xl/_rels/workbook.xml.rels", [](QByteArray& out) {
        out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
              "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
              "</Relationships>";
    });
    member("xl/worksheets/sheet1.xml", [&](QByteArray& out) {
        out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        for (int row = 1; row <= rows && written; ++row) {
            out += rowXml(row);
            if (out.size() > 1024 * 1024) {
                written = zipWriteInFileInZip(zip, out.constData(), unsigned(out.size())) == ZIP_OK;
                out.clear();
            }
        }
        out += "</sheetData></worksheet>";
    });
    return zipClose(zip, nullptr) == ZIP_OK && written;
}

} // namespace tavrel::test
