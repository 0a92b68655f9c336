# The dialogs: terminal registry, base settings, login and password (app), terminal
# information (terminal), and the routine that relabels every window from the language.
# Headers are listed so that moc sees every dialog class.
target_include_directories(tavrel_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app/DialogButtons.h
    ${CMAKE_CURRENT_LIST_DIR}/app/DialogButtons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/FileDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/app/FileDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/ExportFile.h
    ${CMAKE_CURRENT_LIST_DIR}/app/ExportFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/FormTexts.h
    ${CMAKE_CURRENT_LIST_DIR}/app/FormTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/Notice.h
    ${CMAKE_CURRENT_LIST_DIR}/app/Notice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/TerminalDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/app/TerminalDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/BaseSettingsDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/app/BaseSettingsDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/LoginDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/app/LoginDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/SetPasswordDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/app/SetPasswordDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal/UnitInfoDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/terminal/UnitInfoDialog.cpp
)
