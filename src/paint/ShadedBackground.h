#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace brackenfold {

struct RgbColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

inline constexpr int kPaletteSize = 256;

// An 8-bit palette picture laid out like a bottom-up device-independent bitmap: stored row 0
// is the bottom line of the picture and every stored row is padded to a multiple of 4 bytes.
// The layout is kept so that the arithmetic below reads row by row exactly as it is defined.
struct PaletteImage {
    int width = 0;
    int height = 0;
    std::array<RgbColour, kPaletteSize> palette{};
    std::vector<std::uint8_t> bits;

    [[nodiscard]] bool Empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] int RowStride() const;
    // y counts from the top line, as on screen.
    [[nodiscard]] std::uint8_t IndexAt(int x, int y) const;
};

// The three button colours that the background is shaded between.
struct ShadeColours {
    RgbColour highlight;
    RgbColour face;
    RgbColour shadow;

    friend bool operator==(const ShadeColours&, const ShadeColours&) = default;
};

// Gives values from 0 to kShadeRandMax, like the C library's rand().
using RandomSource = std::function<int()>;
inline constexpr int kShadeRandMax = 32767;

// The largest side accepted; a bigger request leaves the image empty, as a failed creation.
inline constexpr int kMaxShadedSide = 16384;

// Fills image with the soft "bump" shading: bright at the top-left, the face colour along
// the diagonal, dark at the bottom-right, tinted 5 per cent toward green, with a grain of up
// to 8 palette steps from random. A width or height of 0 leaves the image empty.
void BuildShadedBackground(PaletteImage& image, int width, int height, const ShadeColours& colours,
                           const RandomSource& random);

// Moves every palette entry percent per cent of the way to target (integer arithmetic).
void BlendPalette(PaletteImage& image, RgbColour target, int percent);

// The picture as 3 bytes (red, green, blue) per pixel, top line first, unpadded: the layout
// that drawing libraries take.
[[nodiscard]] std::vector<std::uint8_t> ToRgbTopDown(const PaletteImage& image);

// A new shaded background straight as those 3-byte pixels; empty where BuildShadedBackground
// leaves the image empty.
[[nodiscard]] std::vector<std::uint8_t>
BuildShadedRgb(int width, int height, const ShadeColours& colours, const RandomSource& random);

// A grain source for the screen, seeded once; every call continues the sequence.
[[nodiscard]] RandomSource MakeShadeRandomSource(std::uint32_t seed);

} // namespace brackenfold
