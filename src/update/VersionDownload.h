#pragma once

#include "update/HttpTransport.h"
#include "update/UpdateHost.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace brackenfold {

inline constexpr const char* kVersionUserAgent = "Software Verion Checker";
inline constexpr const char* kVersionRequestVerb = "GET";
inline constexpr const char* kVersionDataPath = "/product_versions.xml";
inline constexpr std::uint32_t kVersionDataCap = 200'000;

// The body as received, followed by one zero byte.
using VersionDataBuffer = std::array<char, std::size_t{kVersionDataCap} + 1>;

// One GET of the version data into buffer. Once a response has arrived, receivedCount is
// the number of body bytes stored and buffer holds them followed by a zero byte; a body
// that breaks off keeps what came before the break. When no response arrives,
// receivedCount is left as it was and the result says why. Every handle opened is closed
// before returning.
std::optional<std::string> GetVersionDataFromServer(HttpTransport& transport,
                                                    const UpdateHost& host,
                                                    const std::atomic<bool>& cancel,
                                                    VersionDataBuffer& buffer,
                                                    std::uint32_t& receivedCount);

} // namespace brackenfold
