# The real-time monitoring work area of the ribbon tab "实时监控": the grid's model, the
# fields and buttons in the ribbon, and the poll through the engine.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/monitoring/GridWidening.h
    ${CMAKE_CURRENT_LIST_DIR}/monitoring/GridWidening.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitoring/MonitorGridModel.h
    ${CMAKE_CURRENT_LIST_DIR}/monitoring/MonitorGridModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitoring/MonitorGridView.h
    ${CMAKE_CURRENT_LIST_DIR}/monitoring/MonitorGridView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitoring/MonitoringWorkArea.h
    ${CMAKE_CURRENT_LIST_DIR}/monitoring/MonitoringWorkArea.cpp
)
