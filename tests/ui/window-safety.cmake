# The window's file dialogs beside an open SQLite database, and closing the window while a job
# waits for terminals: the real window over real program folders, on SQLite and PostgreSQL.
foreach(name file_dialogs_keep_database closing_during_job)
    tavrel_add_test(test_${name} ${CMAKE_CURRENT_LIST_DIR}/test_${name}.cpp
        ${PROJECT_SOURCE_DIR}/tests/app/PostgresCluster.cpp)
    target_link_libraries(test_${name} PRIVATE tavrel_ui)
    target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    target_compile_definitions(test_${name} PRIVATE
        TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endforeach()
