# One static library per source folder; every .cpp below the folder belongs to it.
# A folder with no sources yet becomes an interface library so dependants still link.
function(dodgeball_module name)
    cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    foreach(ex IN LISTS M_EXCLUDE)
        list(FILTER srcs EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/${ex}/.*")
    endforeach()
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${M_DEPS})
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
    target_link_libraries(${exe} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    # Test code itself needs no heavy optimisation (the game code it calls keeps it), and the test framework's
    # headers are the same in every file: both keep the build short on small machines.
    target_compile_options(${exe} PRIVATE $<$<CONFIG:Release>:-O1>)
    target_precompile_headers(${exe} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <vector> <string> <memory>)
    target_compile_definitions(${exe} PRIVATE
        DODGEBALL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" DODGEBALL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;DODGEBALL_DATA_DIR=${PROJECT_BINARY_DIR}/test-data")
endfunction()

# The match step must compute the same bits on every build: no contraction of a * b + c into one fused operation
# (a fused result rounds once, so builds with and without it part), and no fast-math.
function(dodgeball_exact_float_math name)
    target_compile_options(${name} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()
