#include "artwork/IconFile.h"

#include <cstdint>

namespace brackenfold::art {

namespace {

constexpr int kLargestSide = 256;
constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kBitmapHeaderSize = 40;

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The mask of a 32-bit icon is unused, its alpha says it all, but it must be there: one bit a
// pixel, each line padded to four bytes.
std::size_t MaskLineBytes(int width) {
    return static_cast<std::size_t>((width + 31) / 32) * 4;
}

std::size_t ImageBytes(const RgbaImage& picture) {
    const auto height = static_cast<std::size_t>(picture.height);
    return kBitmapHeaderSize + picture.pixels.size() * 4 + MaskLineBytes(picture.width) * height;
}

// A bottom-up device-independent bitmap; its header counts the mask's lines too.
void PutImage(std::string& out, const RgbaImage& picture) {
    Put32(out, kBitmapHeaderSize);
    Put32(out, static_cast<std::uint32_t>(picture.width));
    Put32(out, static_cast<std::uint32_t>(picture.height * 2));
    Put16(out, 1);  // planes
    Put16(out, 32); // bits a pixel
    for (int i = 0; i < 6; ++i)
        Put32(out, 0); // no compression, sizes and colours left to the reader
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) // 0xAARRGGBB little-endian is B, G, R, A
            Put32(out, picture.pixels[static_cast<std::size_t>(y * picture.width + x)]);
    }
    out.append(MaskLineBytes(picture.width) * static_cast<std::size_t>(picture.height), '\0');
}

bool Fits(const RgbaImage& picture) {
    return picture.width >= 1 && picture.width <= kLargestSide && picture.height >= 1 &&
           picture.height <= kLargestSide &&
           picture.pixels.size() == static_cast<std::size_t>(picture.width * picture.height);
}

} // namespace

std::string EncodeIconFile(const std::vector<RgbaImage>& pictures) {
    for (const RgbaImage& picture : pictures) {
        if (!Fits(picture))
            return {};
    }
    std::string out;
    Put16(out, 0);
    Put16(out, 1); // an icon, not a cursor
    Put16(out, static_cast<unsigned>(pictures.size()));
    std::size_t offset = kDirectorySize + kEntrySize * pictures.size();
    for (const RgbaImage& picture : pictures) {
        out += static_cast<char>(picture.width % kLargestSide); // 0 stands for 256
        out += static_cast<char>(picture.height % kLargestSide);
        out += '\0'; // no palette
        out += '\0';
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<std::uint32_t>(ImageBytes(picture)));
        Put32(out, static_cast<std::uint32_t>(offset));
        offset += ImageBytes(picture);
    }
    for (const RgbaImage& picture : pictures)
        PutImage(out, picture);
    return out;
}

} // namespace brackenfold::art
