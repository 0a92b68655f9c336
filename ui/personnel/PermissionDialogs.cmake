# The permission dialogs of the personnel tab: the floor/terminal check tree and the copy of
# one person's permissions, with their entry points.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PermissionDialogs.h
    ${CMAKE_CURRENT_LIST_DIR}/PermissionDialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetPowerTreeModel.h
    ${CMAKE_CURRENT_LIST_DIR}/SetPowerTreeModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetPowerDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/SetPowerDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CopyPowerDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/CopyPowerDialog.cpp
)
