#pragma once

#include "update/HttpTransport.h"
#include "update/HttpTransportLimits.h"

#include <filesystem>
#include <memory>

namespace brackenfold {

// The libcurl transport lives in a module of its own, loaded on first use: libcurl brings
// two dozen libraries (TLS stacks, Kerberos, LDAP...) whose loading would otherwise sit on
// every start of the window, before anything is shown, for a check that runs on a worker.

// The one function the module exports; it returns a transport the caller owns.
inline constexpr const char* kCurlModuleEntry = "brackenfold_new_curl_transport";
using NewCurlTransportFunction = HttpTransport* (*)(const HttpTransportLimits&);

// A new libcurl transport, or nullptr when the module cannot be loaded (then there is no
// update check). The module is looked for in the library folder beside the program, where
// it is installed (and where the build puts it for the program), then at
// BuildTreeCurlModule().
[[nodiscard]] std::unique_ptr<HttpTransport> NewCurlTransport(const HttpTransportLimits& limits);

// Where this build put the module, for the test and benchmark programs, which stay in the
// build tree; empty in the program that is installed, which must never load code from the
// folder it was built in. Each program links one definition of it
// (brackenfold_curl_place_installed or brackenfold_curl_place_build_tree).
[[nodiscard]] std::filesystem::path BuildTreeCurlModule();

} // namespace brackenfold
