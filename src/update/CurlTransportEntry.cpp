// The entry point of the libcurl transport module.
#include "update/CurlHttpTransport.h"
#include "update/CurlTransportModule.h"

#include <new>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) brackenfold::HttpTransport*
brackenfold_new_curl_transport(const brackenfold::HttpTransportLimits& limits) {
    return new (std::nothrow) brackenfold::CurlHttpTransport(limits);
}

// The loader looks the entry up by name: the two must not drift apart.
static_assert(std::is_same_v<decltype(&brackenfold_new_curl_transport),
                             brackenfold::NewCurlTransportFunction>);
