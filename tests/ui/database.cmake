# The database connection dialog and command (tavrel_add_dialog_test comes from dialogs.cmake);
# the link fixture lends it a closed loopback port.
tavrel_add_dialog_test(test_database_dialog)
target_link_libraries(test_database_dialog PRIVATE tavrel_sim)
target_include_directories(test_database_dialog PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../link)
target_sources(test_database_dialog PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../app/PostgresCluster.cpp)
