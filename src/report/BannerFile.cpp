/*
 * Stores a banner picture as an uncompressed 32-bit BMP file in a per-user folder. The path is
 * built in two steps: a folder from the environment or the system, then a file name that carries
 * the running version. SaveBannerToFile checks the image, opens the folder and returns early when
 * a matching file is there; otherwise it encodes the image in memory and hands the bytes to an
 * AtomicFile. ComputeBmpLayout supplies both the header fields and the size for that early check,
 * so the two come from one calculation.
 */
#include "report/BannerFile.h"

#include "brackenfold/BuildSettings.h"
#include "report/AtomicFile.h"
#include "report/PrivateFolder.h"

#include "common/Utf8Path.h"

#include <filesystem>

#if defined(_WIN32)
#include "common/WideText.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <shlobj.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace brackenfold {

namespace {

constexpr std::string_view kFolderName = "brackenfold";
constexpr std::string_view kCacheFolder = ".cache";
constexpr mode_t kBannerFileMode = 0600;
constexpr std::uint16_t kBmpSignature = 0x4D42; // "BM"
constexpr std::uint32_t kPixelsPerMetre = 2835; // 72 dots per inch

// Shifting puts the low byte first whatever the machine's byte order: 0x4D42 goes out as 0x42,
// 0x4D, the letters B and M.
void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// The side limits also keep the 32-bit sums of the layout in range: 16384 x 16384 pixels take
// 1,073,741,824 bytes, well below 4 GiB.
bool IsValidImage(const BannerImage& image) {
    return image.width > 0 && image.height > 0 && image.width <= kMaxBannerSide &&
           image.height <= kMaxBannerSide &&
           image.pixels.size() ==
               static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

// The order of the calls is the file format. The first four writes make up the 14 bytes of
// kBmpFileHeaderBytes, the rest the 40 of kBmpInfoHeaderBytes; pixelOffset is right only while
// calls and constants agree.
void PutHeaders(std::vector<std::uint8_t>& out, const BannerImage& image, const BmpLayout& layout) {
    PutLe16(out, kBmpSignature);
    PutLe32(out, layout.fileSize);
    PutLe32(out, 0); // two reserved words
    PutLe32(out, layout.pixelOffset);
    PutLe32(out, kBmpInfoHeaderBytes);
    PutLe32(out, static_cast<std::uint32_t>(image.width));
    PutLe32(out, static_cast<std::uint32_t>(image.height)); // positive: bottom-up rows
    PutLe16(out, 1);                                        // planes
    PutLe16(out, kBannerBitsPerPixel);
    PutLe32(out, 0); // uncompressed
    PutLe32(out, layout.pixelBytes);
    PutLe32(out, kPixelsPerMetre);
    PutLe32(out, kPixelsPerMetre);
    PutLe32(out, 0); // colours used
    PutLe32(out, 0); // colours important
}

// A regular file of that size is the banner, already written; a link is not.
#if defined(_WIN32)
bool IsExpectedFile(const std::filesystem::path& file, std::uint32_t size) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)) &&
           std::filesystem::file_size(file, error) == size && !error;
}
#else
bool IsExpectedFile(int folder, const std::string& name, std::uint32_t size) {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW describes a link itself, so S_ISREG fails for one.
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_size == static_cast<off_t>(size);
}
#endif

} // namespace

// Expects positive sides up to kMaxBannerSide, which both callers here check first. For 3 x 2
// pixels: rows of 12 bytes, 24 pixel bytes, offset 54, file size 78.
BmpLayout ComputeBmpLayout(int width, int height) {
    BmpLayout layout;
    const auto unpadded = static_cast<std::uint32_t>(width) * kBannerBitsPerPixel / 8;
    layout.rowBytes = (unpadded + 3) / 4 * 4;
    layout.pixelBytes = layout.rowBytes * static_cast<std::uint32_t>(height);
    layout.pixelOffset = kBmpFileHeaderBytes + kBmpInfoHeaderBytes;
    layout.fileSize = layout.pixelOffset + layout.pixelBytes;
    return layout;
}

std::vector<std::uint8_t> EncodeBannerBmp(const BannerImage& image) {
    if (!IsValidImage(image))
        return {};
    const BmpLayout layout = ComputeBmpLayout(image.width, image.height);
    std::vector<std::uint8_t> out;
    out.reserve(layout.fileSize);
    PutHeaders(out, image, layout);
    const auto width = static_cast<std::size_t>(image.width);
    // y is signed so that the loop can end by passing below row 0.
    for (int y = image.height - 1; y >= 0; --y) {
        const std::size_t first = static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x)
            PutLe32(out, image.pixels[first + x]);
    }
    return out;
}

// An unset, empty or relative cacheHome falls through to home: "/home/u" alone gives
// /home/u/.cache/brackenfold.
std::string BannerFolderFrom(const char* cacheHome, const char* home) {
    std::filesystem::path base;
    if (IsAbsolute(cacheHome))
        base = cacheHome;
    else if (IsAbsolute(home))
        base = std::filesystem::path(home) / kCacheFolder;
    else
        return {};
    return (base / kFolderName).string();
}

#if defined(_WIN32)
// The user's local application data, which outlasts the session as the cache does.
std::string DefaultBannerFolder() {
    PWSTR local = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)))
        return {};
    const std::string folder = WideToUtf8(local) + "\\Brackenfold";
    // Freed only after the converted copy is in folder.
    CoTaskMemFree(local);
    return folder;
}
#else
std::string DefaultBannerFolder() {
    return BannerFolderFrom(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}
#endif

std::string BannerFilePath(std::string_view folder) {
    if (folder.empty())
        return {};
    std::string path(folder);
    if (path.back() != '/' && path.back() != '\\')
        path.push_back('/');
    path += "Brackenfold_banner_";
    path += settings::kRunningVersion;
    path += ".bmp";
    return path;
}

int SaveBannerToFile(const std::string& path, const BannerImage& image, FileOps& files) {
    if (!IsValidImage(image))
        return 0;
    const std::filesystem::path target = PathFromUtf8(path);
    UniqueFd folder = OpenPrivateFolder(Utf8FromPath(target.parent_path()));
    if (!folder.valid())
        return 0;
    const std::string name = Utf8FromPath(target.filename());
    const std::uint32_t size = ComputeBmpLayout(image.width, image.height).fileSize;
#if defined(_WIN32)
    if (IsExpectedFile(target, size))
        return 1;
#else
    // Asked through the open descriptor, so the file looked at is in the same folder that OpenIn
    // writes to. Only type and size count; the pixels are not compared.
    if (IsExpectedFile(folder.get(), name, size))
        return 1;
#endif
    const std::vector<std::uint8_t> bytes = EncodeBannerBmp(image);
    AtomicFile file(files);
    // The descriptor moves into the file here, so folder cannot be used after this call.
    if (!file.OpenIn(std::move(folder), name, kBannerFileMode))
        return 0;
    file.Append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return file.Commit() ? 1 : 0;
}

} // namespace brackenfold
