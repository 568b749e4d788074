/*
 * Encodes pictures as an icon file and reads the bytes back field by field with its own
 * little-endian readers. The first test walks the entries in order and carries a running offset
 * from one to the next, so a gap, an overlap or trailing bytes would show. The second expects an
 * empty string as soon as one picture cannot be stored.
 */
#include "artwork/IconFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brackenfold::art {
namespace {

// The low byte comes first. Going through unsigned char keeps bytes from 0x80 up from turning
// negative where char is signed, and at() throws on a file that is too short.
unsigned Read16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes.at(at)) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes.at(at + 1))) << 8;
}

std::uint32_t Read32(const std::string& bytes, std::size_t at) {
    return Read16(bytes, at) | static_cast<std::uint32_t>(Read16(bytes, at + 2)) << 16;
}

// Every pixel differs, and its alpha differs from its colour, so that a flipped, swapped
// or premultiplied image shows.
RgbaImage Gradient(int side) {
    RgbaImage picture{side, side, {}};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            picture.pixels.push_back(static_cast<std::uint32_t>((x * 7 + y) & 0xFF) << 24 |
                                     static_cast<std::uint32_t>(x & 0xFF) << 16 |
                                     static_cast<std::uint32_t>(y & 0xFF) << 8 | 0x5A);
    }
    return picture;
}

TEST(IconFile, HoldsEachPictureWhereItsEntrySays) {
    // 33 is no multiple of 32, so its mask lines need padding, and 256 does not fit the entry's
    // single size byte.
    const std::vector<int> sides{16, 33, 256};
    std::vector<RgbaImage> pictures;
    for (int side : sides)
        pictures.push_back(Gradient(side));
    const std::string file = EncodeIconFile(pictures);
    ASSERT_GE(file.size(), 6u);
    EXPECT_EQ(Read16(file, 0), 0u);
    EXPECT_EQ(Read16(file, 2), 1u);
    ASSERT_EQ(Read16(file, 4), sides.size());
    std::size_t expectedOffset = 6 + 16 * sides.size();
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const std::size_t entry = 6 + 16 * i;
        const int side = sides[i];
        // A side of 256 is stored as 0.
        EXPECT_EQ(static_cast<unsigned char>(file[entry]), side % 256) << side;
        EXPECT_EQ(Read16(file, entry + 6), 32u);
        const std::uint32_t size = Read32(file, entry + 8);
        const std::uint32_t offset = Read32(file, entry + 12);
        EXPECT_EQ(offset, expectedOffset);
        expectedOffset += size;
        // The mask has one bit per pixel and its lines are padded to four bytes: 4 bytes for side
        // 16, 8 for 33 and 32 for 256.
        const std::size_t maskLine = static_cast<std::size_t>((side + 31) / 32) * 4;
        // Header, pixels and mask: side 16 gives 40 + 1024 + 64 = 1128.
        EXPECT_EQ(size, 40 + 4u * side * side + maskLine * side);
        EXPECT_EQ(Read32(file, offset + 4), static_cast<std::uint32_t>(side));
        // The bitmap header counts the mask's lines as well, hence twice the height.
        EXPECT_EQ(Read32(file, offset + 8), static_cast<std::uint32_t>(2 * side));
        // Bottom-up: the picture's first line is the bitmap's last.
        const std::size_t pixels = offset + 40;
        const auto at = [&](int x, int y) { return Read32(file, pixels + 4u * (y * side + x)); };
        EXPECT_EQ(at(0, side - 1), pictures[i].pixels[0]);
        EXPECT_EQ(at(side - 1, 0), pictures[i].pixels.back());
        // Stored line side - 2 is the picture's second line, so its fourth pixel has index side +
        // 3.
        EXPECT_EQ(at(3, side - 2), pictures[i].pixels[static_cast<std::size_t>(side + 3)]);
    }
    EXPECT_EQ(file.size(), expectedOffset);
}

TEST(IconFile, RefusesWhatNoIconEntryCanSay) {
    // Each bad picture follows a good one, so a single bad picture must refuse the whole file.
    for (const RgbaImage& picture :
         {RgbaImage{}, Gradient(257), RgbaImage{2, 2, {0, 0, 0}}, RgbaImage{0, 4, {}}})
        EXPECT_EQ(EncodeIconFile({Gradient(16), picture}), "") << picture.width;
}

} // namespace
} // namespace brackenfold::art
