# Every target of the project gets the same warning set; third-party headers (Qt) come in
# as system includes, so their warnings do not count against us.
function(tavrel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion -Wnon-virtual-dtor)
    if(TAVREL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
