# quorvale_subsystem(<target> <folder> ...)
# A static library made of every .cpp below <folder>. The folder's own CMakeLists names its
# dependencies with target_link_libraries, so the arrows between subsystems stay visible.
# The standard headers most sources include are precompiled once per library (only headers that add
# no overloads to the global namespace, so no call resolves differently with them).
function(quorvale_subsystem target folder)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
    if(NOT srcs)
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        file(WRITE ${stub} "// placeholder: ${target} has no sources yet\n")
        set(srcs ${stub})
    endif()
    add_library(${target} STATIC ${srcs})
    list(LENGTH srcs source_count)
    if(source_count GREATER_EQUAL 4)
        target_precompile_headers(${target} PRIVATE <cstddef> <cstdint> <cstring> <string> <string_view>
            <vector> <array> <map> <algorithm> <memory> <utility> <functional> <mutex> <atomic>)
    endif()
endfunction()
