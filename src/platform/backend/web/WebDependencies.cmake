# The browser build (emcmake cmake): WebGL2 from the browser, no SDL, no threads, no emscripten ports (they
# download). The header-only libraries come from the host's /usr/include, staged in a folder of their own so the
# host's C library headers never shadow emscripten's.
set(DODGEBALL_TESTS OFF CACHE BOOL "Build the tests" FORCE)
set(DODGEBALL_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)

# Set-up failures are exceptions the game catches and reports, so they must be catchable in WebAssembly too.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(DODGEBALL_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${DODGEBALL_HOST_INCLUDE})
foreach(entry glm nlohmann stb tiny_gltf.h)
    if(NOT EXISTS /usr/include/${entry})
        message(FATAL_ERROR "The web build needs /usr/include/${entry} (scripts/install-deps installs it)")
    endif()
    file(CREATE_LINK /usr/include/${entry} ${DODGEBALL_HOST_INCLUDE}/${entry} SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${DODGEBALL_HOST_INCLUDE})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${DODGEBALL_HOST_INCLUDE})

# Natively the model loader links the system's tinygltf library; here it is compiled from the same header.
add_library(tinygltf STATIC ${CMAKE_CURRENT_LIST_DIR}/tinygltf/TinyGltfBuild.cpp)
target_include_directories(tinygltf SYSTEM PUBLIC ${DODGEBALL_HOST_INCLUDE} /usr/include/stb)
