# The pop-up notices of real-time monitoring and the voice that speaks them.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/notice/NoticeGeometry.h
    ${CMAKE_CURRENT_LIST_DIR}/notice/NoticeGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/notice/NoPhoto.h
    ${CMAKE_CURRENT_LIST_DIR}/notice/NoPhoto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/notice/PopupSettings.h
    ${CMAKE_CURRENT_LIST_DIR}/notice/PopupNotifier.h
    ${CMAKE_CURRENT_LIST_DIR}/notice/PopupNotifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/notice/PopupWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/notice/PopupWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/notice/RecordNotices.h
    ${CMAKE_CURRENT_LIST_DIR}/notice/RecordNotices.cpp
)
target_link_libraries(tavrel_ui PUBLIC tavrel_voice)
# The picture of a notice for a person without a photo sits beside the program, where the
# notices look for it; an administrator may replace it there. The program holds it as well, for
# an installation that ships no copy.
configure_file(${CMAKE_CURRENT_LIST_DIR}/notice/NoPhoto.bmp ${CMAKE_CURRENT_BINARY_DIR}/NoPhoto.bmp
    COPYONLY)
qt_add_resources(tavrel_ui "tavrel_no_photo" PREFIX "/" BASE ${CMAKE_CURRENT_LIST_DIR}
    FILES notice/NoPhoto.bmp)
