# The time card's shifts and holidays in the window: their dialog, the shift chooser, and
# giving shifts from the personnel panel's department tree and grid.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ShiftTexts.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ShiftTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ShiftWidgets.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ShiftWidgets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ShiftPage.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ShiftPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timecard/HolidayPage.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/HolidayPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ShiftHolidayDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ShiftHolidayDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ShiftChooser.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ShiftChooser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ShiftAssignCommands.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ShiftAssignCommands.cpp
)
target_link_libraries(tavrel_ui PUBLIC tavrel_timecard)
