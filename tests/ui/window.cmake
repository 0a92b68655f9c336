tavrel_add_test(test_main_window test_main_window.cpp)
target_link_libraries(test_main_window PRIVATE tavrel_ui tavrel_sim)
target_include_directories(test_main_window PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../link)
target_compile_definitions(test_main_window PRIVATE
    TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")

tavrel_add_test(test_window_settings test_window_settings.cpp)
target_link_libraries(test_window_settings PRIVATE tavrel_ui tavrel_sim)
target_include_directories(test_window_settings PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../link)
target_compile_definitions(test_window_settings PRIVATE
    TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    TAVREL_LANG_DIR="${CMAKE_SOURCE_DIR}/lang")

# The bell schedule, door access and message dialogs, opened from the window against
# simulated terminals; and what the window tells its user (operation ends, link hints, the
# information pane, the audit dock, the terminal dialog) in both languages.
foreach(dialog_test test_bell_schedule_dialog test_door_access_dialog
        test_messages_dialog test_window_feedback)
    tavrel_add_test(${dialog_test} ${dialog_test}.cpp)
    target_link_libraries(${dialog_test} PRIVATE tavrel_ui tavrel_sim)
    target_include_directories(${dialog_test} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../link)
    target_compile_definitions(${dialog_test} PRIVATE
        TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
        TAVREL_LANG_DIR="${CMAKE_SOURCE_DIR}/lang")
endforeach()
