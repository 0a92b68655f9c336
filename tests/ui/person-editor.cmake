# The person editor and its enrolment page from the real main window over a real SQLite program
# folder, the simulated scanner, and a simulated terminal over TCP for the upload.
tavrel_add_test(test_person_editor ${CMAKE_CURRENT_LIST_DIR}/test_person_editor.cpp)
target_link_libraries(test_person_editor PRIVATE tavrel_ui tavrel_sim)
target_include_directories(test_person_editor PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/../link)
target_compile_definitions(test_person_editor PRIVATE
    TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    TAVREL_LANG_DIR="${CMAKE_CURRENT_LIST_DIR}/../../lang"
    TAVREL_NO_PHOTO="${PROJECT_SOURCE_DIR}/ui/notice/NoPhoto.bmp"
    FAKE_SCANNER_WITHOUT_MATCHN="$<TARGET_FILE:fake_scanner_without_matchn>")
add_dependencies(test_person_editor fake_scanner_without_matchn)
