# brackenfold_add_test(<name> SOURCES ... [LIBS ...] [DEFINES ...] [GUI])
# One test program per unit. GUI tests run a real window; scripts/test.sh runs every test
# inside a virtual X server. They carry the "gui" label, the others "core".
# The tests of what only the POSIX build has (its store backend, the build-time icons, the
# manual page, the platform line from os-release, the browser that reads HTML reports), left
# out of the Windows build by name.
set(BRACKENFOLD_POSIX_ONLY_TESTS
    test_posixstore_read test_posixstore_delete test_home_trash test_posixstore_config
    test_certfilestream test_decode_ahead test_bundle_rewrite_faults test_hostile_store
    test_reader_alloc_failure test_nss_database test_nss_profiles test_p11kit_trust
    test_nss_deletion test_posixstore_sources test_read_certificate test_program_icon_files
    test_osdescription test_childenvironment test_manual_page test_report_browser)

# The window tests that run under Wine. The others wait on GTK's ways with focus, message
# boxes and list columns, or scan POSIX store folders, and are not yet ported.
set(BRACKENFOLD_WINDOWS_WINDOW_TESTS
    test_windows_window test_deletion test_static_hyperlink test_shade_button
    test_windows_accessible)

function(brackenfold_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;DEFINES" ${ARGN})
    if(WIN32 AND name IN_LIST BRACKENFOLD_POSIX_ONLY_TESTS)
        return()
    endif()
    if(WIN32 AND ARG_GUI AND NOT name IN_LIST BRACKENFOLD_WINDOWS_WINDOW_TESTS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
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
