/*
 * Turns a failed property into a message on stderr and an abort, so Check returns only when the
 * property holds.
 */
#include "FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace brackenfold::fuzz {

void Check(bool holds, std::string_view what) {
    if (holds)
        return;
    // The precision bounds the print, as a string_view need not end in a zero byte.
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

} // namespace brackenfold::fuzz
