# The bell schedule, door time zones and groups, and message dialogs with their commands.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BellDoorMessageParts.h
    ${CMAKE_CURRENT_LIST_DIR}/BellDoorMessageParts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BellScheduleDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/BellScheduleDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DoorAccessDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/DoorAccessDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessagesDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/MessagesDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BellDoorCommands.h
    ${CMAKE_CURRENT_LIST_DIR}/BellDoorCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessagesCommand.h
    ${CMAKE_CURRENT_LIST_DIR}/MessagesCommand.cpp
)
