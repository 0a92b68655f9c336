# Database tests run on SQLite and on a PostgreSQL cluster they start themselves.
set(TAVREL_DB_TEST_SUPPORT ${CMAKE_CURRENT_LIST_DIR}/PostgresCluster.cpp)
tavrel_add_test(test_database_connection
    ${CMAKE_CURRENT_LIST_DIR}/test_database_connection.cpp ${TAVREL_DB_TEST_SUPPORT})
tavrel_add_test(test_database_schema
    ${CMAKE_CURRENT_LIST_DIR}/test_database_schema.cpp ${TAVREL_DB_TEST_SUPPORT})
tavrel_add_test(test_database_records
    ${CMAKE_CURRENT_LIST_DIR}/test_database_records.cpp ${TAVREL_DB_TEST_SUPPORT})
tavrel_add_test(test_terminal_registry
    ${CMAKE_CURRENT_LIST_DIR}/test_terminal_registry.cpp ${TAVREL_DB_TEST_SUPPORT})
target_compile_definitions(test_database_records PRIVATE
    TAVREL_LANG_DIR="${PROJECT_SOURCE_DIR}/lang")
