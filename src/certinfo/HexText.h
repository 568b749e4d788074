#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brackenfold {

// Upper-case hex, each byte as two digits: "0A1B".
[[nodiscard]] std::string PlainHex(std::span<const std::uint8_t> bytes);

// Upper-case hex with a colon between bytes: "0A:1B", the form fingerprints and key
// identifiers are usually shown in.
[[nodiscard]] std::string ColonHex(std::span<const std::uint8_t> bytes);

} // namespace brackenfold
