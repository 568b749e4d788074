# BRACKENFOLD_FUZZ=ON builds the fuzz targets of tests/fuzz as libFuzzer programs. It takes
# clang (libFuzzer is part of clang's runtime) and the address sanitizer build, and
# instruments the whole tree for coverage, so the fuzzer steers by the core's branches too.
# Without it every fuzz target is linked with a replay main and ctest runs it over the saved
# crash inputs and the generated seeds.
option(BRACKENFOLD_FUZZ "Build the fuzz targets as libFuzzer programs (clang only)" OFF)

if(BRACKENFOLD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "BRACKENFOLD_FUZZ needs clang, e.g. -DCMAKE_CXX_COMPILER=clang++-14")
    endif()
    if(NOT BRACKENFOLD_SANITIZE STREQUAL "address")
        message(FATAL_ERROR "BRACKENFOLD_FUZZ needs -DBRACKENFOLD_SANITIZE=address")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The fuzz targets' own checks and read-back code are left without coverage: the fuzzer is to
# steer by the program's branches, not by those of the code that judges them.
function(brackenfold_fuzz_checker target)
    if(BRACKENFOLD_FUZZ)
        target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
    endif()
endfunction()

# brackenfold_add_fuzz_target(<name> <source> SEEDS <folder> REGRESSIONS <folder>)
# source defines LLVMFuzzerTestOneInput; the replay tests need the fixture fuzz_seeds.
function(brackenfold_add_fuzz_target name source)
    cmake_parse_arguments(ARG "" "SEEDS;REGRESSIONS" "" ${ARGN})
    add_executable(${name} ${source})
    brackenfold_warnings(${name})
    target_link_libraries(${name} PRIVATE bf_fuzzsupport)
    brackenfold_fuzz_checker(${name})
    if(BRACKENFOLD_FUZZ)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        target_link_libraries(${name} PRIVATE bf_fuzzreplay)
        add_test(NAME FuzzReplay.${name}
            COMMAND ${name} ${ARG_REGRESSIONS}/${name} ${ARG_SEEDS}/${name})
        set_tests_properties(FuzzReplay.${name} PROPERTIES
            FIXTURES_REQUIRED fuzz_seeds LABELS "core;fuzz")
    endif()
endfunction()
