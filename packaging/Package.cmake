# Installation and the Debian package: the three programs, the language files, the desktop
# entry with the program's icon, the systemd units and man pages made from the programs' help.
include(GNUInstallDirs)

install(TARGETS tavrel tavrel-cli tavrel-termsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# An installed program finds its data in ../share/tavrel beside its executable's folder and
# copies the language files into each user's program folder.
install(FILES ${PROJECT_SOURCE_DIR}/lang/English.ini ${PROJECT_SOURCE_DIR}/lang/Chinese.ini
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tavrel/lang)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tavrel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/ui/icons/tavrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The units in packaging/ name /usr/local/bin, where "cmake --install" puts the programs; an
# installation elsewhere (the package: /usr) names its own folder, known only at install time.
foreach(unit tavrel-schedule tavrel-monitor)
    install(CODE "set(tavrel_unit_source \"${CMAKE_CURRENT_LIST_DIR}/${unit}.service\")
set(tavrel_unit_target \"${CMAKE_BINARY_DIR}/packaging/${unit}.service\")")
    install(CODE [[
file(READ "${tavrel_unit_source}" unit_text)
string(REPLACE "/usr/local/bin/" "${CMAKE_INSTALL_PREFIX}/bin/" unit_text "${unit_text}")
file(WRITE "${tavrel_unit_target}" "${unit_text}")
]])
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${unit}.service DESTINATION lib/systemd/system)
endforeach()

set(tavrel_man_pages)
foreach(page "tavrel|manage time-attendance terminals, personnel and records"
             "tavrel-cli|manage time-attendance terminals without a window"
             "tavrel-termsim|simulate time-attendance terminals for tests and demonstrations")
    string(REPLACE "|" ";" page "${page}")
    list(GET page 0 program)
    list(GET page 1 summary)
    set(man_page ${CMAKE_BINARY_DIR}/packaging/${program}.1.gz)
    add_custom_command(OUTPUT ${man_page}
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/manpage.sh $<TARGET_FILE:${program}> "${summary}"
                ${man_page}
        DEPENDS ${program} ${CMAKE_CURRENT_LIST_DIR}/manpage.sh
        COMMENT "Writing the man page of ${program}" VERBATIM)
    list(APPEND tavrel_man_pages ${man_page})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${tavrel_man_pages})
install(FILES ${tavrel_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VENDOR "Tavrel developers")
set(CPACK_PACKAGE_CONTACT "Tavrel developers <tavrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Communication and management program for fingerprint time-attendance terminals")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The database drivers, the SVG icon engine and the window system are plug-ins that no
# executable links, so shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6svg6, qt6-qpa-plugins, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, espeak-ng-data, fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/postinst
    ${CMAKE_CURRENT_LIST_DIR}/prerm ${CMAKE_CURRENT_LIST_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
