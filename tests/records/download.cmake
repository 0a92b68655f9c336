# Record download, storage and repair against simulated terminals, on SQLite and on a
# PostgreSQL cluster the tests start themselves.
foreach(test test_record_download test_record_repair)
    tavrel_add_test(${test} ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp
        ${PROJECT_SOURCE_DIR}/tests/app/PostgresCluster.cpp)
    target_link_libraries(${test} PRIVATE tavrel_engine tavrel_sim)
endforeach()
# The download test counts the syncs of the SQLite library the program's driver uses.
find_package(SQLite3 REQUIRED)
target_link_libraries(test_record_download PRIVATE SQLite::SQLite3)

tavrel_add_test(test_cli_records ${CMAKE_CURRENT_LIST_DIR}/test_cli_records.cpp)
target_link_libraries(test_cli_records PRIVATE tavrel_sim)
target_compile_definitions(test_cli_records PRIVATE TAVREL_CLI_PATH="$<TARGET_FILE:tavrel-cli>")
add_dependencies(test_cli_records tavrel-cli)
