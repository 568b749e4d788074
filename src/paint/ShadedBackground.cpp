#include "paint/ShadedBackground.h"

#include <algorithm>

namespace brackenfold {

namespace {

constexpr int kRowAlignment = 4;
constexpr int kPaletteHalf = 128;
constexpr int kGreenTintPercent = 5;
constexpr RgbColour kPureGreen{0, 255, 0};
constexpr int kCubeDivisor = 16384;
constexpr int kShadeScale = 120;
constexpr int kShadeMidpoint = 128;
constexpr int kDarkestIndex = 8;
constexpr int kBrightestIndex = 247;
constexpr int kGrainDivisor = 2047;
constexpr int kGrainOffset = 8;
constexpr int kFullScale = 255;
constexpr int kCentreOffset = 127;

std::uint8_t Mix(int from, int to, int weightTo, int total) {
    return static_cast<std::uint8_t>(((total - weightTo) * from + weightTo * to) / total);
}

RgbColour MixRgb(const RgbColour& from, const RgbColour& to, int weightTo, int total) {
    return {Mix(from.red, to.red, weightTo, total), Mix(from.green, to.green, weightTo, total),
            Mix(from.blue, to.blue, weightTo, total)};
}

// Shadow to face over the lower half, face to highlight over the upper; entry 128 is written
// twice and the second value stands.
void FillShadePalette(PaletteImage& image, const ShadeColours& colours) {
    for (int i = 0; i <= kPaletteHalf; ++i)
        image.palette[i] = MixRgb(colours.shadow, colours.face, i, kPaletteHalf);
    for (int i = 1; i <= kPaletteHalf; ++i)
        image.palette[i + kPaletteHalf - 1] =
            MixRgb(colours.face, colours.highlight, i, kPaletteHalf);
}

// The cube flattens the shading near the middle and steepens it toward the edges.
int Cube(int offset) {
    return offset * offset * offset / kCubeDivisor;
}

int ShadeIndex(int rowTerm, int columnTerm) {
    const int v = (rowTerm + columnTerm) * kShadeScale / kShadeMidpoint + kShadeMidpoint;
    return std::clamp(v, kDarkestIndex, kBrightestIndex);
}

std::uint8_t AddGrain(int index, int randomValue) {
    const int grain = randomValue / kGrainDivisor - kGrainOffset;
    return static_cast<std::uint8_t>(((index + grain) % kPaletteSize + kPaletteSize) %
                                     kPaletteSize);
}

} // namespace

int PaletteImage::RowStride() const {
    return (width + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

std::uint8_t PaletteImage::IndexAt(int x, int y) const {
    const int storedRow = height - 1 - y;
    return bits[static_cast<std::size_t>(storedRow) * static_cast<std::size_t>(RowStride()) +
                static_cast<std::size_t>(x)];
}

void BuildShadedBackground(PaletteImage& image, int width, int height, const ShadeColours& colours,
                           const RandomSource& random) {
    image = PaletteImage{};
    if (width <= 0 || height <= 0 || width > kMaxShadedSide || height > kMaxShadedSide)
        return;
    image.width = width;
    image.height = height;
    const int stride = image.RowStride();
    image.bits.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
    FillShadePalette(image, colours);
    BlendPalette(image, kPureGreen, kGreenTintPercent);

    // The shade across depends on the column only: worked out once per column.
    std::vector<int> columnTerms(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columnTerms[static_cast<std::size_t>(x)] =
            Cube(kFullScale * (width - x) / width - kCentreOffset);
    std::uint8_t* row = image.bits.data();
    for (int r = 0; r < height; ++r, row += stride) {
        const int rowTerm = Cube(kFullScale * r / height - kCentreOffset);
        for (int x = 0; x < width; ++x)
            row[x] =
                AddGrain(ShadeIndex(rowTerm, columnTerms[static_cast<std::size_t>(x)]), random());
    }
}

void BlendPalette(PaletteImage& image, RgbColour target, int percent) {
    constexpr int kWhole = 100;
    for (RgbColour& entry : image.palette)
        entry = MixRgb(entry, target, percent, kWhole);
}

std::vector<std::uint8_t> ToRgbTopDown(const PaletteImage& image) {
    std::vector<std::uint8_t> rgb;
    if (image.Empty())
        return rgb;
    rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    std::uint8_t* out = rgb.data();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const RgbColour& colour = image.palette[image.IndexAt(x, y)];
            *out++ = colour.red;
            *out++ = colour.green;
            *out++ = colour.blue;
        }
    }
    return rgb;
}

std::vector<std::uint8_t> BuildShadedRgb(int width, int height, const ShadeColours& colours,
                                         const RandomSource& random) {
    PaletteImage image;
    BuildShadedBackground(image, width, height, colours, random);
    return ToRgbTopDown(image);
}

// The grain needs no statistical quality, only speed: it is drawn once per pixel of every
// background, and a general-purpose engine with a uniform distribution costs more than the
// rest of the shading together. This is the C library's classic linear congruential step,
// whose upper 15 bits are the value.
RandomSource MakeShadeRandomSource(std::uint32_t seed) {
    constexpr std::uint32_t kMultiplier = 214013;
    constexpr std::uint32_t kIncrement = 2531011;
    constexpr int kValueShift = 16;
    return [state = seed]() mutable {
        state = state * kMultiplier + kIncrement;
        return static_cast<int>((state >> kValueShift) & kShadeRandMax);
    };
}

} // namespace brackenfold
