# The time card's shift and holiday dialog, and giving shifts from the personnel panel of the
# real main window, over real SQLite folders and PostgreSQL databases.
foreach(name shift_holiday_dialog shift_assignment)
    tavrel_add_test(test_${name} ${CMAKE_CURRENT_LIST_DIR}/test_${name}.cpp
        ${PROJECT_SOURCE_DIR}/tests/app/PostgresCluster.cpp)
    target_link_libraries(test_${name} PRIVATE tavrel_ui)
    target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}
        ${PROJECT_SOURCE_DIR}/tests/app)
    target_compile_definitions(test_${name} PRIVATE
        TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
        TAVREL_LANG_DIR="${PROJECT_SOURCE_DIR}/lang")
endforeach()
