# Scheduled download: the dialog of its times and the window's once-a-second timer.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/schedule/AutoDownDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/schedule/AutoDownDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/schedule/ScheduleCommands.h
    ${CMAKE_CURRENT_LIST_DIR}/schedule/ScheduleCommands.cpp
)
