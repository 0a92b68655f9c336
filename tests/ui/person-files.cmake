# Personnel files on the personnel tab of the real main window over real SQLite folders and
# PostgreSQL databases.
tavrel_add_test(test_person_files_dialog ${CMAKE_CURRENT_LIST_DIR}/test_person_files_dialog.cpp
    ${PROJECT_SOURCE_DIR}/tests/app/PostgresCluster.cpp)
target_link_libraries(test_person_files_dialog PRIVATE tavrel_ui PkgConfig::MINIZIP)
target_include_directories(test_person_files_dialog PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${PROJECT_SOURCE_DIR}/tests/app)
target_compile_definitions(test_person_files_dialog PRIVATE
    TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
