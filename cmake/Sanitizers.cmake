# BRACKENFOLD_SANITIZE picks a sanitizer build for every target of the tree:
#   address  AddressSanitizer with LeakSanitizer, and UndefinedBehaviorSanitizer
#   thread   ThreadSanitizer
# Undefined behaviour stops the program at the first report, so a test cannot pass over it.
# The suppression files for third-party noise are in tests/sanitizers; CMakePresets.json
# hands them to the tests.
set(BRACKENFOLD_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
set_property(CACHE BRACKENFOLD_SANITIZE PROPERTY STRINGS "" address thread)

if(BRACKENFOLD_SANITIZE STREQUAL "address")
    set(brackenfold_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(BRACKENFOLD_SANITIZE STREQUAL "thread")
    set(brackenfold_sanitize_flags -fsanitize=thread)
elseif(NOT BRACKENFOLD_SANITIZE STREQUAL "")
    message(FATAL_ERROR
        "BRACKENFOLD_SANITIZE is '${BRACKENFOLD_SANITIZE}'; use address, thread or nothing")
endif()

if(brackenfold_sanitize_flags)
    # Frame pointers give the reports whole stacks at little cost.
    add_compile_options(${brackenfold_sanitize_flags} -fno-omit-frame-pointer)
    add_link_options(${brackenfold_sanitize_flags})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # Instrumented at -O1, GCC 12 warns of maybe-uninitialized values inside libstdc++'s
        # std::function and <regex> code that GoogleTest pulls in: false reports from its
        # flow analysis. The normal build keeps the warning.
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()
