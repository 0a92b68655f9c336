# The personnel tab of the real main window over a real SQLite program folder, with a simulated
# terminal over TCP for the personnel commands.
tavrel_add_test(test_personnel_tab ${CMAKE_CURRENT_LIST_DIR}/test_personnel_tab.cpp)
target_link_libraries(test_personnel_tab PRIVATE tavrel_ui tavrel_sim)
target_include_directories(test_personnel_tab PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/../link)
target_compile_definitions(test_personnel_tab PRIVATE
    TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    TAVREL_LANG_DIR="${CMAKE_CURRENT_LIST_DIR}/../../lang")
# The personnel grid's model over a real database on SQLite and on PostgreSQL: listing,
# ordering and searching done by the database off the window's thread.
tavrel_add_test(test_person_grid_model ${CMAKE_CURRENT_LIST_DIR}/test_person_grid_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../app/PostgresCluster.cpp)
target_link_libraries(test_person_grid_model PRIVATE tavrel_ui)
target_include_directories(test_person_grid_model PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../app
    ${CMAKE_CURRENT_LIST_DIR}/../personnel)
