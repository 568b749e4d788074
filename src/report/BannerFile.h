#pragma once

#include "report/BannerImage.h"
#include "report/FileOps.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brackenfold {

inline constexpr std::uint32_t kBmpFileHeaderBytes = 14;
inline constexpr std::uint32_t kBmpInfoHeaderBytes = 40;
inline constexpr int kBannerBitsPerPixel = 32;
inline constexpr int kMaxBannerSide = 16384;

// Sizes of the banner's bitmap file: no colour table at 32 bits per pixel, rows padded to
// a multiple of four bytes.
struct BmpLayout {
    std::uint32_t rowBytes = 0;
    std::uint32_t pixelBytes = 0;
    std::uint32_t pixelOffset = 0;
    std::uint32_t fileSize = 0;
};
BmpLayout ComputeBmpLayout(int width, int height);

// The whole file: header, information header, rows bottom-up as B, G, R, A bytes. Empty
// when the image is not width x height pixels or is larger than kMaxBannerSide a side.
std::vector<std::uint8_t> EncodeBannerBmp(const BannerImage& image);

// The folder for the banner file, private to the user: $XDG_CACHE_HOME/brackenfold, else
// $HOME/.cache/brackenfold (only absolute values count); empty when there is none. Saved
// reports refer to the file for good, so it is never kept in $XDG_RUNTIME_DIR, which is
// emptied at logout.
std::string BannerFolderFrom(const char* cacheHome, const char* home);
std::string DefaultBannerFolder();

// "<folder>/Brackenfold_banner_<version>.bmp"; empty for an empty folder.
std::string BannerFilePath(std::string_view folder);

// Makes sure the banner file exists at path: 1 when it already holds a regular file of
// the expected size, or was written; 0 when it could not be. The folder is created
// private (mode 0700) when missing; a link at path is replaced, never followed; the file
// appears whole through a temporary file and a rename.
int SaveBannerToFile(const std::string& path, const BannerImage& image,
                     FileOps& files = SystemFileOps());

} // namespace brackenfold
