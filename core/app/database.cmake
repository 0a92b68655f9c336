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
    ${CMAKE_CURRENT_LIST_DIR}/SchemaAdded.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SchemaTimecard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SchemaAuditTrail.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SchemaLookupIndexes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SchemaSqlite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SchemaUpgrade.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SqliteCheckinoutRebuild.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SqliteRowInsert.cpp
)
# Downloaded records go straight into the SQLite library the Qt driver runs on.
find_package(SQLite3 REQUIRED)
target_include_directories(tavrel_core PRIVATE ${SQLite3_INCLUDE_DIRS})
target_link_libraries(tavrel_core PRIVATE ${SQLite3_LIBRARIES})
