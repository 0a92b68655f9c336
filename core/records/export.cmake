# Record query and export: the date-range query of `V_Record`, the export settings and the
# text, CSV and spreadsheet writers.
find_package(PkgConfig REQUIRED)
# GLOBAL: the library target is linked from the folder that defines tavrel_core.
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET GLOBAL xlsxwriter)
target_link_libraries(tavrel_core PRIVATE PkgConfig::XLSXWRITER)
target_sources(tavrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CsvExportWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EncodedLineFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportCursor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportEncodingSetting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportFields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportLogging.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportMessages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportRow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordExport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordQuery.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordTimePattern.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpreadsheetText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SqliteExportCursor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SqliteRangeStatement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SqliteRecordRows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextExportWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VerifyModes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XlsxExportWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XlsxWorkbookFile.cpp
)
