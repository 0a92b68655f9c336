# The personnel tab of the real main window over a real SQLite program folder, with a simulated
# terminal over TCP for the personnel commands.
tavrel_add_test(test_personnel_tab ${CMAKE_CURRENT_LIST_DIR}/test_personnel_tab.cpp)
target_link_libraries(test_personnel_tab PRIVATE tavrel_ui tavrel_sim)
target_include_directories(test_personnel_tab PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/../link)
target_compile_definitions(test_personnel_tab PRIVATE
    TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    TAVREL_LANG_DIR="${CMAKE_CURRENT_LIST_DIR}/../../lang")
