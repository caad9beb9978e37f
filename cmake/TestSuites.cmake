# One CTest test per GoogleTest suite of a test executable, found when ctest starts (as gtest_discover_tests
# PRE_TEST finds its tests). A suite runs in one process, so what its fixture prepares once for all its tests (a
# rendered arena, a played match) is prepared once, as it is when the executable runs on its own; one process per
# test repeated that work, and the process start-up under the sanitizers, for every test.
#
# Run as a script (cmake -P) it is the discovery itself: it lists the executable's suites and writes the file of
# add_test calls that ctest includes.

if(CMAKE_SCRIPT_MODE_FILE)
    execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
        WORKING_DIRECTORY "${WORKING_DIRECTORY}"
        OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
        TIMEOUT ${DISCOVERY_TIMEOUT})
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "listing the tests of ${EXECUTABLE} failed (${result}):\n${listing}${errors}")
    endif()
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(script "")
    set(count 0)
    foreach(line IN LISTS lines)
        # A suite's line starts in the first column and ends in a full stop, perhaps followed by the type
        # parameter ("TypedSuite/0.  # TypeParam = int"); its tests follow, indented.
        if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
            set(suite "${CMAKE_MATCH_1}")
            string(APPEND script "add_test([==[${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
                "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
                "ENVIRONMENT [==[${ENVIRONMENT}]==] LABELS [==[${LABEL}]==])\n")
            math(EXPR count "${count} + 1")
        endif()
    endforeach()
    if(count EQUAL 0)
        message(FATAL_ERROR "${EXECUTABLE} lists no test suites:\n${listing}")
    endif()
    file(WRITE "${OUTPUT}" "${script}")
    return()
endif()

set(_dodgeball_test_suites_script ${CMAKE_CURRENT_LIST_FILE})

# Registers target's suites as tests. ENVIRONMENT is a list of NAME=value entries for every suite.
function(dodgeball_test_suites target)
    cmake_parse_arguments(S "" "WORKING_DIRECTORY;DISCOVERY_TIMEOUT" "ENVIRONMENT" ${ARGN})
    if(NOT S_DISCOVERY_TIMEOUT)
        set(S_DISCOVERY_TIMEOUT 60)
    endif()
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
    # The list is kept in the build and written again only when the executable or this file is newer, so a
    # run after a rebuild sees new suites.
    file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"if(EXISTS [==[$<TARGET_FILE:${target}>]==])
    if(NOT EXISTS [==[${base}_tests.cmake]==] OR
       NOT [==[${base}_tests.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR
       NOT [==[${base}_tests.cmake]==] IS_NEWER_THAN [==[${_dodgeball_test_suites_script}]==])
        execute_process(COMMAND [==[${CMAKE_COMMAND}]==]
            [==[-DEXECUTABLE=$<TARGET_FILE:${target}>]==] [==[-DWORKING_DIRECTORY=${S_WORKING_DIRECTORY}]==]
            [==[-DENVIRONMENT=${S_ENVIRONMENT}]==] [==[-DLABEL=${target}]==]
            [==[-DDISCOVERY_TIMEOUT=${S_DISCOVERY_TIMEOUT}]==] [==[-DOUTPUT=${base}_tests.cmake]==]
            -P [==[${_dodgeball_test_suites_script}]==]
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            add_test([==[${target}_NOT_LISTED]==] [==[${target}_NOT_LISTED]==])
            return()
        endif()
    endif()
    include([==[${base}_tests.cmake]==])
else()
    add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
