# Database connection, schema and upgrade, status rows and the shared typed queries.
target_sources(tavrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseLocation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseLogging.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseQueries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseStart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseTransaction.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InsertOutcome.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SchemaAccess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SchemaPostgres.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SchemaSqlite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SchemaUpgrade.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SqliteCheckinoutRebuild.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusTable.cpp
)
