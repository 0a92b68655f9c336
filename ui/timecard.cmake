# The attendance reports' tab: the time card and summary grid, its export, the two charts,
# and the task that makes the report off the window's thread.
find_package(Qt6 REQUIRED COMPONENTS Charts)
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/timecard/BackgroundTask.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/BackgroundTask.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ReportTask.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/ReportTask.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timecard/TimecardArea.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/TimecardArea.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timecard/TimecardCharts.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/TimecardCharts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timecard/TimecardFields.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/TimecardFields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timecard/TimecardGridModel.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/TimecardGridModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timecard/TimecardUiLogging.h
    ${CMAKE_CURRENT_LIST_DIR}/timecard/TimecardUiLogging.cpp
)
target_link_libraries(tavrel_ui PUBLIC Qt6::Charts tavrel_timecard)
