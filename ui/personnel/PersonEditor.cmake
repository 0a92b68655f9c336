# The person editor with its fingerprint enrolment page, opened from the personnel tab.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PersonEditor.h
    ${CMAKE_CURRENT_LIST_DIR}/PersonEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PersonFieldsPage.h
    ${CMAKE_CURRENT_LIST_DIR}/PersonFieldsPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EnrolmentPage.h
    ${CMAKE_CURRENT_LIST_DIR}/EnrolmentPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PersonEditorCommands.h
    ${CMAKE_CURRENT_LIST_DIR}/PersonEditorCommands.cpp
)
target_link_libraries(tavrel_ui PUBLIC tavrel_enrolment)
