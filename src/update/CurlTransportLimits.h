#pragma once

#include <chrono>

namespace brackenfold {

// Platform HTTP clients give up on their own after these times; libcurl would wait forever
// for a server that accepts and then says nothing.
struct CurlTransportLimits {
    std::chrono::milliseconds connectTimeout{60'000};
    // Longest wait for the next byte once the request is on its way.
    std::chrono::milliseconds idleTimeout{30'000};
};

} // namespace brackenfold
