# The records tab's work area over a real SQLite program folder, a real command engine and the
# real ribbon; the grid's order on PostgreSQL too. (tests/records has a test_record_query of
# its own, for the core query: hence the targets' names.)
foreach(name record_query record_export)
    tavrel_add_test(test_ui_${name} ${CMAKE_CURRENT_LIST_DIR}/test_${name}.cpp
        ${PROJECT_SOURCE_DIR}/tests/app/PostgresCluster.cpp)
    target_link_libraries(test_ui_${name} PRIVATE tavrel_ui)
    target_include_directories(test_ui_${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    target_compile_definitions(test_ui_${name} PRIVATE
        TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
        TAVREL_LANG_DIR="${CMAKE_CURRENT_LIST_DIR}/../../lang")
endforeach()
