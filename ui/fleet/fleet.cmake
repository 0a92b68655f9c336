# The fleet's health beside the terminal list, and the audit trail beside the record grid.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ReadOnlyTable.h
    ${CMAKE_CURRENT_LIST_DIR}/ReadOnlyTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FleetDock.h
    ${CMAKE_CURRENT_LIST_DIR}/FleetDock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../records/AuditDock.h
    ${CMAKE_CURRENT_LIST_DIR}/../records/AuditDock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../records/AuditTexts.h
    ${CMAKE_CURRENT_LIST_DIR}/../records/AuditTexts.cpp
)
