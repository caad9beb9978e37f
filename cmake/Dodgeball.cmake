include(${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake)

# Each library shows its dependants only its own headers: its source folders are linked into a header tree of its
# own under the build folder (layers/<target>/<folder below src>), and that tree is its include folder. A source that
# includes a header of a library its target does not link fails to compile, so a layer cannot reach up or sideways.
function(dodgeball_expose name scope)
    set(root ${PROJECT_BINARY_DIR}/layers/${name})
    foreach(folder IN LISTS ARGN)
        set(link ${root}/${folder})
        get_filename_component(parent ${link} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        if(NOT IS_SYMLINK ${link})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${link} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${name} ${scope} ${root})
endfunction()

# One static library per source folder; every .cpp below the folder belongs to it. FOLDERS names the folders below
# src/ it is made of (default: the current one). A folder with no sources yet becomes an interface library so
# dependants still link.
function(dodgeball_module name)
    cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS;EXCLUDE;FOLDERS" ${ARGN})
    if(NOT M_FOLDERS)
        file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
        set(M_FOLDERS ${here})
    endif()
    set(srcs)
    foreach(folder IN LISTS M_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp
            ${PROJECT_SOURCE_DIR}/src/${folder}/*.c)
        list(APPEND srcs ${found})
    endforeach()
    foreach(ex IN LISTS M_EXCLUDE)
        list(FILTER srcs EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/${ex}/.*")
    endforeach()
    if(srcs)
        add_library(${name} STATIC ${srcs})
        dodgeball_expose(${name} PUBLIC ${M_FOLDERS})
        target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    else()
        add_library(${name} INTERFACE)
        dodgeball_expose(${name} INTERFACE ${M_FOLDERS})
        target_link_libraries(${name} INTERFACE ${M_DEPS})
    endif()
endfunction()

# What every test file is compiled with; the shared precompiled headers are built with the same, as GCC accepts
# them only then. Test code itself needs no heavy optimisation (the game code it calls keeps it).
function(_dodgeball_test_flags target)
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>)
    target_compile_definitions(${target} PRIVATE
        DODGEBALL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" DODGEBALL_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# Made with the first test executable: the target carrying the test framework's precompiled headers, shared by
# every test executable, and all_tests, everything the test executables need to run and nothing else (no game,
# tools or benchmarks), which is what the sanitizer build of `make test` builds.
function(_dodgeball_test_common_targets)
    if(TARGET dodgeball_test_pch)
        return()
    endif()
    set(source ${PROJECT_BINARY_DIR}/dodgeball_test_pch.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// Carries the test executables' precompiled headers.\n")
    endif()
    add_library(dodgeball_test_pch OBJECT ${source})
    _dodgeball_test_flags(dodgeball_test_pch)
    target_precompile_headers(dodgeball_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <vector> <string> <memory>)

    add_custom_target(all_tests DEPENDS dodgeball_assets)
    if(TARGET dodgeball_characters)
        add_dependencies(all_tests dodgeball_characters)
    endif()
endfunction()

# One test executable per folder under tests/, from every *Test.cpp below it.
function(dodgeball_tests folder)
    cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    string(REPLACE "/" "_" exe "${folder}_tests")
    add_executable(${exe} ${srcs})
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${exe} PRIVATE ${T_DEPS} GTest::gtest_main)
    _dodgeball_test_flags(${exe})
    # The test framework's headers are the same in every test file: precompiled once for all the executables.
    _dodgeball_test_common_targets()
    target_precompile_headers(${exe} REUSE_FROM dodgeball_test_pch)
    add_dependencies(all_tests ${exe})
    # The software rasteriser starts a thread per core unless told otherwise; a fixed count makes the GL tests run
    # alike on any machine, and LeakSanitizer's stop-the-world check at exit crashes among fifteen of them.
    dodgeball_test_suites(${exe} WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
        ENVIRONMENT SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy DODGEBALL_DATA_DIR=${PROJECT_BINARY_DIR}/test-data
            LP_NUM_THREADS=4)
endfunction()

# Fails the configuration when target links any of the given targets, directly or through its dependencies. Checked
# once every target is defined, at the end of the configuration.
function(dodgeball_forbid_links target)
    # A deferred call reads its arguments when it runs, so they are written into it now.
    string(REPLACE ";" " " names "${target};${ARGN}")
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL _dodgeball_check_links ${names})")
endfunction()

function(_dodgeball_collect_links item out)
    set(seen ${${out}})
    if(item IN_LIST seen)
        return()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
        get_target_property(type ${item} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${item} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            # Private dependencies of static libraries appear as $<LINK_ONLY:name>.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(link MATCHES "^\\$<")
                continue()
            endif()
            _dodgeball_collect_links(${link} seen)
        endforeach()
    endif()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_dodgeball_check_links target)
    set(closure)
    _dodgeball_collect_links(${target} closure)
    foreach(forbidden IN LISTS ARGN)
        if(forbidden IN_LIST closure)
            message(FATAL_ERROR "${target} must not link ${forbidden}, but it does (through its dependencies)")
        endif()
    endforeach()
endfunction()

# The match step must compute the same bits on every build: no contraction of a * b + c into one fused operation
# (a fused result rounds once, so builds with and without it part), and no fast-math.
function(dodgeball_exact_float_math name)
    target_compile_options(${name} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()
