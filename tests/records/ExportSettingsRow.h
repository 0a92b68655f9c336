#pragma once

// Export settings as columns of a QTest data table, and read back from the current row.

#include "records/ExportSettings.h"

#include <QTest>

Q_DECLARE_METATYPE(tavrel::records::ExportFormat)

namespace tavrel::test {

inline void AddExportSettingsColumns() {
    QTest::addColumn<records::ExportFormat>("format");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("idWidth");
    QTest::addColumn<QString>("separator"); // a name the separator list offers, or the character
    QTest::addColumn<int>("separatorCount");
    QTest::addColumn<bool>("utf8");
}

inline records::ExportSettings ExportSettingsOfRow() {
    QFETCH(records::ExportFormat, format);
    QFETCH(uint, mask);
    QFETCH(QString, pattern);
    QFETCH(int, idWidth);
    QFETCH(QString, separator);
    QFETCH(int, separatorCount);
    QFETCH(bool, utf8);
    records::ExportSettings settings;
    settings.format = format;
    settings.fieldMask = mask;
    settings.datePattern = pattern;
    settings.idWidth = idWidth;
    settings.separator = records::SeparatorCharacter(separator).value_or(separator.front());
    settings.separatorCount = separatorCount;
    settings.encoding = utf8 ? records::ExportEncoding::Utf8WithBom : records::ExportEncoding::Gbk;
    return settings;
}

} // namespace tavrel::test
