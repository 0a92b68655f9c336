# Record query and export.
tavrel_add_test(test_export_format ${CMAKE_CURRENT_LIST_DIR}/test_export_format.cpp)
tavrel_add_test(test_export_writers ${CMAKE_CURRENT_LIST_DIR}/test_export_writers.cpp)
# On SQLite and on a PostgreSQL cluster the test starts itself.
tavrel_add_test(test_record_query ${CMAKE_CURRENT_LIST_DIR}/test_record_query.cpp
    ${PROJECT_SOURCE_DIR}/tests/app/PostgresCluster.cpp)
tavrel_add_test(test_cli_export ${CMAKE_CURRENT_LIST_DIR}/test_cli_export.cpp)
target_compile_definitions(test_cli_export PRIVATE TAVREL_CLI_PATH="$<TARGET_FILE:tavrel-cli>")
add_dependencies(test_cli_export tavrel-cli)
tavrel_add_test(test_export_golden ${CMAKE_CURRENT_LIST_DIR}/test_export_golden.cpp)
# The SQLite reading against the driver's, in process and through tavrel-cli, and against
# PostgreSQL with the same rows.
tavrel_add_test(test_export_readers ${CMAKE_CURRENT_LIST_DIR}/test_export_readers.cpp
    ${PROJECT_SOURCE_DIR}/tests/app/PostgresCluster.cpp)
target_compile_definitions(test_export_readers PRIVATE TAVREL_CLI_PATH="$<TARGET_FILE:tavrel-cli>")
add_dependencies(test_export_readers tavrel-cli)
