/*
 * Turns a host setting into a host and a port. ParseUpdateHost splits the text by its bracketed or
 * plain form, the host part is checked for its characters, and WithPort handles whatever follows
 * it. Nothing is looked up on the network, and a single bad part rejects the whole text.
 */
#include "update/UpdateHost.h"

#include "brackenfold/BuildSettings.h"

#include <algorithm>
#include <charconv>

namespace brackenfold {

namespace {

constexpr std::size_t kMaxHostLength = 253; // the longest name DNS can carry
constexpr std::size_t kMaxPortDigits = 5;

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsNameChar(char c) {
    return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_';
}

bool IsIpv6Char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
           c == '.';
}

bool IsValidName(std::string_view host) {
    return !host.empty() && host.size() <= kMaxHostLength &&
           std::all_of(host.begin(), host.end(), IsNameChar);
}

// The colon is required, so an IPv4 address in brackets is refused; dots allow forms such as
// ::ffff:1.2.3.4.
bool IsValidIpv6(std::string_view host) {
    return host.find(':') != std::string_view::npos &&
           std::all_of(host.begin(), host.end(), IsIpv6Char);
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
    if (text.empty() || text.size() > kMaxPortDigits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // The conversion needs no error check: the text is one to five digits, at most 99999. Leading
    // zeros pass, so "00080" gives 80.
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value == 0 || value > UINT16_MAX)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// What follows the host: nothing, or ":PORT".
std::optional<UpdateHost> WithPort(std::string host, std::string_view rest) {
    if (rest.empty())
        return UpdateHost{std::move(host), kDefaultHttpPort};
    if (rest.front() != ':')
        return std::nullopt;
    // "HOST:" leaves an empty text here, which ParsePort refuses.
    const auto port = ParsePort(rest.substr(1));
    if (!port)
        return std::nullopt;
    return UpdateHost{std::move(host), *port};
}

} // namespace

std::optional<UpdateHost> ParseUpdateHost(std::string_view text) {
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos || !IsValidIpv6(text.substr(1, close - 1)))
            return std::nullopt;
        // For "[::1]:8080" close is 4, so the host is "::1" and the rest ":8080".
        return WithPort(std::string(text.substr(1, close - 1)), text.substr(close + 1));
    }
    // The first colon ends the host, so an IPv6 address without brackets fails: "fe80::1" leaves
    // ":1" as the port.
    const auto colon = text.find(':');
    const std::string_view host = text.substr(0, colon);
    if (!IsValidName(host))
        return std::nullopt;
    return WithPort(std::string(host), colon == std::string_view::npos ? "" : text.substr(colon));
}

std::optional<UpdateHost> DefaultUpdateHost() {
    return ParseUpdateHost(settings::kVersionHost);
}

} // namespace brackenfold
