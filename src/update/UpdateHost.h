#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brackenfold {

inline constexpr std::uint16_t kDefaultHttpPort = 80;

// Where the version data is published. host is a name or an IPv4 address, or an IPv6
// address without its brackets.
struct UpdateHost {
    std::string host;
    std::uint16_t port = kDefaultHttpPort;

    bool operator==(const UpdateHost&) const = default;
};

// "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT". The host ends up in a request address,
// so only the characters of host names and address literals are accepted; the port is
// 1 to 65535 in plain decimal digits. nullopt for anything else.
[[nodiscard]] std::optional<UpdateHost> ParseUpdateHost(std::string_view text);

// The host fixed at build time; nullopt when the build setting is not a valid host.
[[nodiscard]] std::optional<UpdateHost> DefaultUpdateHost();

} // namespace brackenfold
