#pragma once

#include <cstdint>

namespace brackenfold {

// Colours as 0x00BBGGRR values, the form the rows store and the HTML report reads back.
using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
constexpr unsigned RedOf(ColorRef c) {
    return c & 0xFFu;
}
constexpr unsigned GreenOf(ColorRef c) {
    return (c >> 8) & 0xFFu;
}
constexpr unsigned BlueOf(ColorRef c) {
    return (c >> 16) & 0xFFu;
}

inline constexpr ColorRef kColorBlack = Rgb(0, 0, 0);
inline constexpr ColorRef kColorRed = Rgb(255, 0, 0);
inline constexpr ColorRef kColorWhite = Rgb(255, 255, 255);

} // namespace brackenfold
