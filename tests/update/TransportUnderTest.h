#pragma once

#include "update/HttpTransport.h"
#include "update/HttpTransportLimits.h"

#include <cstdint>
#include <memory>

namespace brackenfold::test {

// The transport the program uses on this platform: libcurl's on POSIX, WinHTTP's on
// Windows. The transport tests run against it, so both keep the same promises.
std::unique_ptr<HttpTransport> MakeTransportUnderTest(HttpTransportLimits limits = {});

// The most body bytes the transport under test reports as available at once: the download
// leaves a chunk that would pass its cap unread, so it may store this much less than the cap.
extern const std::uint32_t kLargestChunk;

// True when the Windows build runs under Wine, whose WinHTTP breaks a few of the promises
// that Windows' keeps, in ways no transport on top of it can make up for.
bool RunningUnderWine();

// Keeps a proxy named in the environment away from requests to the loopback test servers.
// Only libcurl reads the environment; WinHTTP has a proxy setting of its own.
void KeepLoopbackOffProxies();

} // namespace brackenfold::test
