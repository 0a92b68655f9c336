# Dialog tests: widgets on the offscreen platform, a real SQLite registry, screenshots in the
# build folder for a look at the rendering.
set(TAVREL_DIALOG_SCREENSHOTS ${CMAKE_BINARY_DIR}/screenshots)
function(tavrel_add_dialog_test name)
    tavrel_add_test(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE tavrel_ui)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    target_compile_definitions(${name} PRIVATE
        TAVREL_SCREENSHOT_DIR="${TAVREL_DIALOG_SCREENSHOTS}"
        TAVREL_LANG_DIR="${CMAKE_CURRENT_LIST_DIR}/../../lang")
endfunction()
tavrel_add_dialog_test(test_terminal_dialog)
tavrel_add_dialog_test(test_unit_info_dialog)
tavrel_add_dialog_test(test_settings_dialogs)
