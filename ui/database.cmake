# The database connection dialog and the command that takes its string.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app/DatabaseFields.h
    ${CMAKE_CURRENT_LIST_DIR}/app/DatabaseFields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/DatabaseDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/app/DatabaseDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/DatabaseFailureText.h
    ${CMAKE_CURRENT_LIST_DIR}/app/DatabaseFailureText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/DatabaseCommand.h
    ${CMAKE_CURRENT_LIST_DIR}/app/DatabaseCommand.cpp
)
