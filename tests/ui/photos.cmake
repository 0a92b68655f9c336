# The camera and picture dialogs: pictures from real files, the mouse on the view, the zoom bar,
# the clipboard left alone, and the camera dialog on a machine without a camera.
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
tavrel_add_dialog_test(test_photo_dialogs)
target_link_libraries(test_photo_dialogs PRIVATE Qt6::Multimedia)
target_include_directories(test_photo_dialogs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../photos)
