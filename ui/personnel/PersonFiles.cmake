# Personnel files on the personnel tab: the import dialog and the import and export commands.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PersonFileCommands.h
    ${CMAKE_CURRENT_LIST_DIR}/PersonFileCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PersonImportDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/PersonImportDialog.cpp
)
