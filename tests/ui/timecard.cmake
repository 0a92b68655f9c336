# The attendance reports' tab in the real window over a program folder that tavrel-cli
# processes filled, on SQLite and PostgreSQL; pictures of the tab and its charts.
tavrel_add_test(test_timecard_tab ${CMAKE_CURRENT_LIST_DIR}/test_timecard_tab.cpp
    ${PROJECT_SOURCE_DIR}/tests/app/PostgresCluster.cpp)
target_link_libraries(test_timecard_tab PRIVATE tavrel_ui)
target_include_directories(test_timecard_tab PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${PROJECT_SOURCE_DIR}/tests/app ${PROJECT_SOURCE_DIR}/tests/records)
target_compile_definitions(test_timecard_tab PRIVATE
    TAVREL_CLI_PATH="$<TARGET_FILE:tavrel-cli>"
    TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    TAVREL_LANG_DIR="${CMAKE_SOURCE_DIR}/lang")
add_dependencies(test_timecard_tab tavrel-cli)
