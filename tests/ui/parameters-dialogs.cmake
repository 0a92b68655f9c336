# The parameters, network and status dialogs through the main window against simulated terminals.
tavrel_add_test(test_parameters_network_status test_parameters_network_status.cpp)
target_link_libraries(test_parameters_network_status PRIVATE tavrel_ui tavrel_sim)
target_include_directories(test_parameters_network_status PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/../link)
target_compile_definitions(test_parameters_network_status PRIVATE
    TAVREL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    TAVREL_LANG_DIR="${CMAKE_SOURCE_DIR}/lang")
