/*
 * Checks the pictures by their dimensions and by single pixels or properties that hold for a whole
 * picture, not against stored images. Drawing is asked for afresh in each test, so the tests share
 * nothing but the alpha mask.
 */
#include "artwork/BannerSource.h"
#include "artwork/Pictures.h"

#include <gtest/gtest.h>

namespace brackenfold::art {
namespace {

// Alpha is the top byte of a pixel; all its eight bits must be set.
constexpr std::uint32_t kOpaque = 0xFF000000;

TEST(Artwork, PicturesHaveTheirSizes) {
    const RgbaImage logo = DrawLogo();
    EXPECT_EQ(logo.width, kLogoSize);
    EXPECT_EQ(logo.height, kLogoSize);
    for (int size : {16, 32, 128}) {
        const RgbaImage icon = DrawProgramIcon(size);
        EXPECT_EQ(icon.width, size);
        // One element per pixel without row padding: size 16 gives 256.
        EXPECT_EQ(icon.pixels.size(), static_cast<std::size_t>(size * size));
    }
    struct Case {
        ButtonIcon icon;
        int normal, disabled, hover;
    };
    // The hover picture is two pixels larger than the normal one, as 28 and 30 for Scan, while the
    // disabled one keeps the normal size.
    for (const auto& c : {Case{ButtonIcon::Scan, 28, 28, 30}, Case{ButtonIcon::Delete, 24, 24, 26},
                          Case{ButtonIcon::Report, 18, 18, 20}}) {
        EXPECT_EQ(DrawButtonIcon(c.icon, IconState::Normal).width, c.normal);
        EXPECT_EQ(DrawButtonIcon(c.icon, IconState::Disabled).height, c.disabled);
        EXPECT_EQ(DrawButtonIcon(c.icon, IconState::Hover).width, c.hover);
    }
    EXPECT_EQ(DrawRowIcon().width, kRowIconSize);
    EXPECT_EQ(DrawSortArrow(true).height, kSortArrowSize);
}

// The report writes the banner as a bitmap file without transparency.
TEST(Artwork, BannerForTheReportIsOpaqueAndComplete) {
    const BannerImage banner = LoadBannerImage();
    ASSERT_EQ(banner.width, 705);
    ASSERT_EQ(banner.height, 100);
    // 705 times 100 pixels, so no row is missing or padded.
    ASSERT_EQ(banner.pixels.size(), 70500u);
    for (const std::uint32_t pixel : banner.pixels)
        ASSERT_EQ(pixel & kOpaque, kOpaque);
}

TEST(Artwork, DisabledIconsAreGrey) {
    const RgbaImage icon = DrawButtonIcon(ButtonIcon::Delete, IconState::Disabled);
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            const Colour c = icon.At(x, y);
            // Equal red, green and blue make a grey. Transparent pixels are not exempt, so their
            // hidden colour must be grey too.
            ASSERT_EQ(c.red, c.green);
            ASSERT_EQ(c.green, c.blue);
        }
    }
}

// Dark on the upper-left edges, white on the lower-right ones, as a sunken arrow.
TEST(Artwork, SortArrowsAreShadedLikeEngraving) {
    const RgbaImage up = DrawSortArrow(true);
    const RgbaImage down = DrawSortArrow(false);
    // One channel is enough to stand for brightness as long as the arrows are drawn in greys.
    auto brightness = [](const RgbaImage& image, int x, int y) { return image.At(x, y).red; };
    EXPECT_LT(brightness(up, 3, 10), 128);                     // lower end of the left edge
    EXPECT_EQ(brightness(up, 9, 10), 255);                     // bottom edge
    EXPECT_EQ(brightness(up, 10, 8), 255);                     // right edge
    EXPECT_LT(brightness(down, 6, 3), 128);                    // top edge
    EXPECT_EQ(brightness(down, 10, 5), 255);                   // right edge
    // Opposite corners lie outside both arrows and so show the bare ground. The limit of 180 keeps
    // it well apart from the dark edges, which stay under 128.
    EXPECT_EQ(brightness(up, 0, 0), brightness(down, 13, 13)); // light grey ground
    EXPECT_GT(brightness(up, 0, 0), 180);
}

} // namespace
} // namespace brackenfold::art
