/*
 * Checks the shaded window background as a palette image: its colour ramp, the diagonal run of
 * palette indices, the random grain, the stored row order and the copy to plain RGB. Build feeds
 * the code a fixed or seeded random source, so the expected indices are exact or bounded. The last
 * test covers the height of a scaled banner.
 */
#include "paint/ShadedBackground.h"
#include "paint/BannerLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace brackenfold {
namespace {

// rand() / 2047 - 8 is 0 for this value, so the grain leaves every pixel alone.
constexpr int kNoGrain = 8 * 2047;

const ShadeColours kUsualColours{{255, 255, 255}, {240, 240, 240}, {160, 160, 160}};

RandomSource Constant(int value) {
    return [value] { return value; };
}

PaletteImage Build(int width, int height, const RandomSource& random) {
    PaletteImage image;
    BuildShadedBackground(image, width, height, kUsualColours, random);
    return image;
}

// Red and blue come out at 95 percent of the grey, truncated: 160 gives 152, 240 gives 228 and 255
// gives 242.
TEST(ShadedBackground, PaletteRunsFromShadowToHighlightTintedGreen) {
    const PaletteImage image = Build(4, 4, Constant(kNoGrain));
    EXPECT_EQ(image.palette[0], (RgbColour{152, 164, 152}));
    EXPECT_EQ(image.palette[128], (RgbColour{228, 240, 228}));
    EXPECT_EQ(image.palette[255], (RgbColour{242, 255, 242}));
}

// The two ends stay 8 steps inside the palette, 247 + 8 = 255 and 8 - 8 = 0, so the grain cannot
// leave the byte range.
TEST(ShadedBackground, BrightTopLeftDarkBottomRightFaceInTheMiddle) {
    const PaletteImage image = Build(700, 500, Constant(kNoGrain));
    ASSERT_EQ(image.width, 700);
    ASSERT_EQ(image.height, 500);
    EXPECT_EQ(image.IndexAt(0, 0), 247);
    EXPECT_EQ(image.IndexAt(699, 499), 8);
    EXPECT_EQ(image.IndexAt(350, 250), 128);
    EXPECT_EQ(image.IndexAt(699, 0), 128);
}

// Stored row 0 is the bottom line, and rows are padded to 4 bytes.
TEST(ShadedBackground, RowsAreStoredBottomUpAndPadded) {
    // Five pixels pad to 8 bytes, so three rows take 24 and the top line starts at 2 * 8 = 16.
    const PaletteImage image = Build(5, 3, Constant(kNoGrain));
    EXPECT_EQ(image.RowStride(), 8);
    ASSERT_EQ(image.bits.size(), 24u);
    EXPECT_EQ(image.bits[0], image.IndexAt(0, 2));
    EXPECT_EQ(image.bits[16], image.IndexAt(0, 0));
}

TEST(ShadedBackground, GrainMovesEveryPixelAtMostEightSteps) {
    const PaletteImage plain = Build(123, 77, Constant(kNoGrain));
    const PaletteImage lowest = Build(123, 77, Constant(0));
    const PaletteImage highest = Build(123, 77, Constant(kShadeRandMax));
    const PaletteImage grainy = Build(123, 77, MakeShadeRandomSource(42));
    // Without this, a seeded source that never moved a pixel would pass the bound.
    bool anyChanged = false;
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
            const int base = plain.IndexAt(x, y);
            ASSERT_EQ(lowest.IndexAt(x, y), base - 8) << x << "," << y;
            ASSERT_EQ(highest.IndexAt(x, y), base + 8) << x << "," << y;
            ASSERT_LE(std::abs(grainy.IndexAt(x, y) - base), 8) << x << "," << y;
            anyChanged = anyChanged || grainy.IndexAt(x, y) != base;
        }
    }
    EXPECT_TRUE(anyChanged);
}

TEST(ShadedBackground, NoPixelsGiveAnEmptyImage) {
    // The first pair names the type and the others take it from the deduced list. A negative side
    // counts as empty too.
    for (auto [width, height] : {std::pair{0, 10}, {10, 0}, {0, 0}, {-3, 5}}) {
        const PaletteImage image = Build(width, height, Constant(kNoGrain));
        EXPECT_TRUE(image.Empty()) << width << "x" << height;
        EXPECT_TRUE(image.bits.empty());
        EXPECT_TRUE(ToRgbTopDown(image).empty());
    }
}

TEST(ShadedBackground, BlendMovesEachChannelTowardTheTarget) {
    PaletteImage image = Build(2, 2, Constant(kNoGrain));
    BlendPalette(image, {0, 0, 255}, 20);
    // (152 * 80 + 0 * 20) / 100 and (152 * 80 + 255 * 20) / 100, truncated.
    EXPECT_EQ(image.palette[0], (RgbColour{121, 131, 172}));
}

TEST(ShadedBackground, RgbCopyIsTopLineFirst) {
    // Stored rows of 3 pixels are padded to 4 bytes, while the copy is packed: 3 * 2 pixels * 3
    // bytes = 18.
    const PaletteImage image = Build(3, 2, Constant(kNoGrain));
    const auto rgb = ToRgbTopDown(image);
    ASSERT_EQ(rgb.size(), 18u);
    const RgbColour topLeft = image.palette[image.IndexAt(0, 0)];
    EXPECT_EQ(rgb[0], topLeft.red);
    EXPECT_EQ(rgb[1], topLeft.green);
    EXPECT_EQ(rgb[2], topLeft.blue);
}

// The division truncates: 700 * 100 / 705 is about 99.3 and gives 99. A measured width of 0 gives
// height 0 instead of a division by zero.
TEST(BannerLayout, KeepsTheMeasuredAspectRatio) {
    EXPECT_EQ(ScaledBannerHeight(700, 705, 100), 99u);
    EXPECT_EQ(ScaledBannerHeight(705, 705, 100), 100u);
    EXPECT_EQ(ScaledBannerHeight(1410, 705, 100), 200u);
    EXPECT_EQ(ScaledBannerHeight(700, 0, 100), 0u);
}

} // namespace
} // namespace brackenfold
