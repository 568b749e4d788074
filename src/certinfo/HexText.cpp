/*
 * Writes bytes as hex digits; both public forms share one loop and differ only in the colons.
 */
#include "certinfo/HexText.h"

namespace brackenfold {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string Hex(std::span<const std::uint8_t> bytes, bool colons) {
    std::string text;
    // Room for two digits and a colon per byte, slightly more than either form uses.
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t byte : bytes) {
        if (colons && !text.empty())
            text += ':';
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0F];
    }
    return text;
}

} // namespace

std::string PlainHex(std::span<const std::uint8_t> bytes) {
    return Hex(bytes, false);
}

std::string ColonHex(std::span<const std::uint8_t> bytes) {
    return Hex(bytes, true);
}

} // namespace brackenfold
