# quorvale_subsystem(<target> <folder> ...)
# A static library made of every .cpp below <folder>. The folder's own CMakeLists names its
# dependencies with target_link_libraries, so the arrows between subsystems stay visible.
function(quorvale_subsystem target folder)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
    if(NOT srcs)
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        file(WRITE ${stub} "// placeholder: ${target} has no sources yet\n")
        set(srcs ${stub})
    endif()
    add_library(${target} STATIC ${srcs})
endfunction()
