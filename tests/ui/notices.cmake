# The pop-up notices and their geometry, and scheduled download in the window, against
# simulated terminals on real sockets and the program's SQLite database.
tavrel_add_test(test_notice_geometry ${CMAKE_CURRENT_LIST_DIR}/test_notice_geometry.cpp)
target_link_libraries(test_notice_geometry PRIVATE tavrel_ui)
foreach(name record_notices schedule_window)
    tavrel_add_test(test_${name} ${CMAKE_CURRENT_LIST_DIR}/test_${name}.cpp
        ${PROJECT_SOURCE_DIR}/tests/app/PostgresCluster.cpp)
    target_link_libraries(test_${name} PRIVATE tavrel_ui tavrel_sim)
    target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}
        ${CMAKE_CURRENT_LIST_DIR}/../link ${CMAKE_CURRENT_LIST_DIR}/../engine)
    target_compile_definitions(test_${name} PRIVATE
        TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
        TAVREL_LANG_DIR="${CMAKE_CURRENT_LIST_DIR}/../../lang")
endforeach()
target_compile_definitions(test_record_notices PRIVATE
    TAVREL_NO_PHOTO="${PROJECT_SOURCE_DIR}/ui/notice/NoPhoto.bmp")
