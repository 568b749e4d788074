#pragma once

#include <chrono>

namespace brackenfold {

// Platform HTTP clients give up on their own after these times; libcurl would wait forever
// for a server that accepts and then says nothing.
struct HttpTransportLimits {
    std::chrono::milliseconds connectTimeout{60'000};
    // Longest wait for the next byte once the request is on its way.
    std::chrono::milliseconds idleTimeout{30'000};
    // Longest time for the whole request, from the first connection attempt to the last
    // byte: a server that sends a byte now and then never trips the idle limit, and would
    // otherwise keep the check (and `--check-update`) going for days. Ample for the
    // 200,000-byte cap over a slow line after the longest connect.
    std::chrono::milliseconds totalTimeout{120'000};
};

} // namespace brackenfold
