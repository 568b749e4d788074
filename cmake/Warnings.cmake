# Per-target warnings: the project builds clean with -Wall -Wextra.
function(brackenfold_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()
