# The personnel panel of the ribbon tab "人员管理": the department tree and its dialogs, the
# personnel grid with its search, and the personnel commands on terminals.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/personnel/DepartmentDialogs.h
    ${CMAKE_CURRENT_LIST_DIR}/personnel/DepartmentDialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/personnel/DepartmentTreeWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/personnel/DepartmentTreeWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/personnel/FingerprintCellDelegate.h
    ${CMAKE_CURRENT_LIST_DIR}/personnel/FingerprintCellDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/personnel/PersonGridModel.h
    ${CMAKE_CURRENT_LIST_DIR}/personnel/PersonGridModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/personnel/PersonnelArea.h
    ${CMAKE_CURRENT_LIST_DIR}/personnel/PersonnelArea.cpp
    ${CMAKE_CURRENT_LIST_DIR}/personnel/PersonnelCommands.h
    ${CMAKE_CURRENT_LIST_DIR}/personnel/PersonnelCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/personnel/PermissionCommands.h
    ${CMAKE_CURRENT_LIST_DIR}/personnel/PermissionCommands.cpp
)
