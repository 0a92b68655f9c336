# The record query and export work area of the ribbon tab "记录管理": the lazy record grid,
# the date fields and export settings in the ribbon, and the two commands.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/records/DateBox.h
    ${CMAKE_CURRENT_LIST_DIR}/records/DateBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/records/ExportSettingsBar.h
    ${CMAKE_CURRENT_LIST_DIR}/records/ExportSettingsBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/records/FieldCheckList.h
    ${CMAKE_CURRENT_LIST_DIR}/records/FieldCheckList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/records/RecordGridModel.h
    ${CMAKE_CURRENT_LIST_DIR}/records/RecordGridModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/records/RecordsWorkArea.h
    ${CMAKE_CURRENT_LIST_DIR}/records/RecordsWorkArea.cpp
)
