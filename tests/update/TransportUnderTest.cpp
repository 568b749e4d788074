/*
 * Defines the same four names once for Windows and once for POSIX, so that tests can make a
 * transport and ask about its platform without naming WinHTTP or libcurl themselves.
 */
#include "TransportUnderTest.h"

#if defined(_WIN32)
#include "update/WinHttpTransport.h"

#include <windows.h>
#else
#include "update/CurlHttpTransport.h"

#include <curl/curl.h>

#include <cstdlib>
#endif

namespace brackenfold::test {

#if defined(_WIN32)
std::unique_ptr<HttpTransport> MakeTransportUnderTest(HttpTransportLimits limits) {
    return std::make_unique<WinHttpTransport>(limits);
}

const std::uint32_t kLargestChunk = WinHttpTransport::kLargestChunk;

// Wine's ntdll exports this function and Windows' own does not, so finding it is enough; it is not
// called.
bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

void KeepLoopbackOffProxies() {}
#else
std::unique_ptr<HttpTransport> MakeTransportUnderTest(HttpTransportLimits limits) {
    return std::make_unique<CurlHttpTransport>(limits);
}

// The largest piece libcurl hands to its write callback.
const std::uint32_t kLargestChunk = CURL_MAX_WRITE_SIZE;

bool RunningUnderWine() {
    return false;
}

// Both spellings are overwritten, and they stay set for the rest of the process.
void KeepLoopbackOffProxies() {
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::setenv("NO_PROXY", "127.0.0.1", 1);
}
#endif

} // namespace brackenfold::test
