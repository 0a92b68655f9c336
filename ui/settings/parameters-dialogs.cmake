# The terminal parameters, network settings and attendance status dialogs with their commands.
target_sources(tavrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ParametersNetworkStatusJobs.h
    ${CMAKE_CURRENT_LIST_DIR}/ParametersNetworkStatusJobs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParametersDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/ParametersDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParametersCommand.h
    ${CMAKE_CURRENT_LIST_DIR}/ParametersCommand.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/NetworkDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkCommand.h
    ${CMAKE_CURRENT_LIST_DIR}/NetworkCommand.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusListDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/StatusListDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusListCommand.h
    ${CMAKE_CURRENT_LIST_DIR}/StatusListCommand.cpp
)
