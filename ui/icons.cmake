# The program's own icons: small SVG line icons, drawn through Qt's SVG icon engine.
file(GLOB TAVREL_ICON_FILES RELATIVE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/icons/*.svg)
qt_add_resources(tavrel_ui "tavrel_icons" PREFIX "/" BASE ${CMAKE_CURRENT_LIST_DIR}
    FILES ${TAVREL_ICON_FILES})
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app/CommandIcons.h
    ${CMAKE_CURRENT_LIST_DIR}/app/CommandIcons.cpp
)
