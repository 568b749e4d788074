#pragma once

#include "update/CurlTransportLimits.h"
#include "update/HttpTransport.h"

#include <memory>

namespace brackenfold {

// The libcurl transport lives in a module of its own, loaded on first use: libcurl brings
// two dozen libraries (TLS stacks, Kerberos, LDAP...) whose loading would otherwise sit on
// every start of the window, before anything is shown, for a check that runs on a worker.

// The one function the module exports; it returns a transport the caller owns.
inline constexpr const char* kCurlModuleEntry = "brackenfold_new_curl_transport";
using NewCurlTransportFunction = HttpTransport* (*)(const CurlTransportLimits&);

// A new libcurl transport, or nullptr when the module cannot be loaded (then there is no
// update check). The module is looked for in the library folder beside the program, where
// it is installed, and then where the build put it.
[[nodiscard]] std::unique_ptr<HttpTransport> NewCurlTransport(const CurlTransportLimits& limits);

} // namespace brackenfold
