# brackenfold_add_test(<name> SOURCES ... [LIBS ...] [GUI])
# One test program per unit. GUI tests run a real window; scripts/test.sh runs every test
# inside a virtual X server. They carry the "gui" label, the others "core".
function(brackenfold_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    brackenfold_warnings(${name})
    target_link_libraries(${name} PRIVATE brackenfold_curl_place_build_tree)
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} bf_guitest bf_testutil GTest::gtest)
        set(labels gui)
        # Window tests share one display and one pointer: they run one at a time.
        set(lock x_display)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} bf_testutil GTest::gtest GTest::gtest_main)
        set(labels core)
        set(lock "")
    endif()
    gtest_discover_tests(${name} PROPERTIES LABELS "${labels}" RESOURCE_LOCK "${lock}"
        DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
endfunction()
