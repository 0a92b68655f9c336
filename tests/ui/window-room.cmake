# The main window at 1024x768: the room of the records grid, the docks' folding, the real-time
# grid's columns, against a simulated terminal.
tavrel_add_test(test_window_room ${CMAKE_CURRENT_LIST_DIR}/test_window_room.cpp)
target_link_libraries(test_window_room PRIVATE tavrel_ui tavrel_sim)
target_include_directories(test_window_room PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/../link)
target_compile_definitions(test_window_room PRIVATE
    TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    TAVREL_LANG_DIR="${CMAKE_SOURCE_DIR}/lang")
