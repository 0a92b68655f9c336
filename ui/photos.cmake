# The photo dialogs of the personnel editor: a camera with live preview, and picture files;
# both crop a photo-shaped selection into the 100-pixel-wide photo.
find_package(Qt6 REQUIRED COMPONENTS Multimedia MultimediaWidgets)
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/photos/Photos.h
    ${CMAKE_CURRENT_LIST_DIR}/photos/Photos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/photos/PhotoCanvas.h
    ${CMAKE_CURRENT_LIST_DIR}/photos/PhotoCanvas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/photos/PhotoView.h
    ${CMAKE_CURRENT_LIST_DIR}/photos/PhotoView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/photos/PhotoWorkDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/photos/PhotoWorkDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/photos/PhotoDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/photos/PhotoDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/photos/PictureDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/photos/PictureDialog.cpp
)
target_link_libraries(tavrel_ui PUBLIC tavrel_photos PRIVATE Qt6::Multimedia
    Qt6::MultimediaWidgets)
