# The real-time monitoring tab of the main window against simulated terminals.
tavrel_add_test(test_monitoring_tab ${CMAKE_CURRENT_LIST_DIR}/test_monitoring_tab.cpp)
target_link_libraries(test_monitoring_tab PRIVATE tavrel_ui tavrel_sim)
target_include_directories(test_monitoring_tab PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/../link)
target_compile_definitions(test_monitoring_tab PRIVATE
    TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    TAVREL_LANG_DIR="${CMAKE_SOURCE_DIR}/lang")

tavrel_add_test(test_monitor_grid_model ${CMAKE_CURRENT_LIST_DIR}/test_monitor_grid_model.cpp)
target_link_libraries(test_monitor_grid_model PRIVATE tavrel_ui)

tavrel_add_test(test_quiet_updates ${CMAKE_CURRENT_LIST_DIR}/test_quiet_updates.cpp)
target_link_libraries(test_quiet_updates PRIVATE tavrel_ui)
