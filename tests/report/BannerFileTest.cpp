/*
 * Follows the report's banner picture from pixels to disk: its encoding as a 32-bit BMP, the
 * choice of its folder from the environment, the saving of the file and the link to it in the HTML
 * page. MakeBanner supplies a picture whose pixels name their own position, so row order shows in
 * the bytes. Several saving tests first plant files, links or modes in a temporary cache folder,
 * then check what SaveBannerToFile kept, replaced or refused.
 */
#include "ReportTestSupport.h"

#include "report/BannerFile.h"
#include "report/ReportText.h"
#include "report/ReportWriters.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace brackenfold {
namespace {

using test::FolderEntries;
using test::ReadFile;

constexpr int kWidth = 705;
constexpr int kHeight = 100;
// 54 header bytes + 705 * 4 bytes * 100 rows = 282054; a row of 4-byte pixels needs no padding.
constexpr std::size_t kBannerFileBytes = 282054;

// A generated stand-in for the artwork: every pixel tells its own position.
BannerImage MakeBanner(int width = kWidth, int height = kHeight) {
    // y starts at bit 12 and x lies below it, so the two stay apart while x is under 4096: row 99,
    // column 5 gives 0xFF063005.
    BannerImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(y << 12 | x));
    }
    return image;
}

// Takes the highest byte first and shifts it up, so the bytes 36 00 00 00 give 54. The cast to
// unsigned char stops bytes from 0x80 up from sign-extending over the others. offset + 3 must lie
// inside bytes.
std::uint32_t Le32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value =
            value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return value;
}

// The address a browser shows the local file at.
std::string FileUrlOf(const std::string& path) {
#if defined(_WIN32)
    std::string url = "file:///" + path;
    std::replace(url.begin(), url.end(), '\\', '/');
    return url;
#else
    // An absolute POSIX path brings the third slash itself.
    return "file://" + path;
#endif
}

#if !defined(_WIN32)
// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        // Copied before setenv, which may overwrite or free the string getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

// lstat reads a link itself, not its target. A failed call gives 0, which none of the expected
// modes equals.
unsigned ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
#endif

TEST(BannerBmp, SizesFollowTheHeaderAndRowsRunBottomUp) {
    const BmpLayout layout = ComputeBmpLayout(kWidth, kHeight);
    EXPECT_EQ(layout.rowBytes, 2820u);
    EXPECT_EQ(layout.pixelBytes, 282000u);
    EXPECT_EQ(layout.pixelOffset, 54u);
    EXPECT_EQ(layout.fileSize, kBannerFileBytes);

    const auto bytes = EncodeBannerBmp(MakeBanner());
    const std::string file(bytes.begin(), bytes.end());
    // Stops here on a wrong size, since Le32 reads without a bounds check.
    ASSERT_EQ(file.size(), kBannerFileBytes);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Le32(file, 2), kBannerFileBytes);
    EXPECT_EQ(Le32(file, 6), 0u);
    EXPECT_EQ(Le32(file, 10), 54u);
    EXPECT_EQ(Le32(file, 14), 40u);
    EXPECT_EQ(Le32(file, 18), static_cast<std::uint32_t>(kWidth));
    EXPECT_EQ(Le32(file, 22), static_cast<std::uint32_t>(kHeight));
    EXPECT_EQ(Le32(file, 26), 1u | 32u << 16); // one plane, 32 bits per pixel
    EXPECT_EQ(Le32(file, 30), 0u);             // uncompressed
    EXPECT_EQ(Le32(file, 34), 282000u);
    // The first stored row is the picture's bottom row; pixels are B, G, R, A.
    EXPECT_EQ(Le32(file, 54), 0xFF000000u | (kHeight - 1) << 12);
    EXPECT_EQ(Le32(file, 54 + 4 * 5), 0xFF000000u | (kHeight - 1) << 12 | 5);
    // The last stored pixel is the top row's right end: y = 0, x = 704.
    EXPECT_EQ(Le32(file, kBannerFileBytes - 4), 0xFF000000u | (kWidth - 1));
}

// One pixel short (15 for 4 x 4), no size at all, and a side one over the limit each give no
// bytes.
TEST(BannerBmp, RefusesAnImageThatIsNotWhatItSays) {
    BannerImage wrong = MakeBanner(4, 4);
    wrong.pixels.pop_back();
    EXPECT_TRUE(EncodeBannerBmp(wrong).empty());
    EXPECT_TRUE(EncodeBannerBmp(BannerImage{0, 0, {}}).empty());
    EXPECT_TRUE(EncodeBannerBmp(BannerImage{kMaxBannerSide + 1, 1, {}}).empty());
}

#if defined(_WIN32)
TEST(BannerFolder, IsInTheLocalApplicationDataThatOutlastsTheSession) {
    const char* local = std::getenv("LOCALAPPDATA");
    // Building a std::string from a null pointer below would be undefined.
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(DefaultBannerFolder(), std::string(local) + "\\Brackenfold");
}
#else
TEST(BannerFolder, IsInTheCacheThatOutlastsTheSession) {
    struct Case {
        const char* cacheHome;
        const char* home;
        const char* expected;
    };
    // An absolute cache home wins. Unset, empty or relative, it gives way to .cache under home,
    // and when home is not absolute either there is no folder: the result is empty.
    const std::array<Case, 6> cases{{
        {"/c", "/h", "/c/brackenfold"},
        {nullptr, "/h", "/h/.cache/brackenfold"},
        {"", "/h", "/h/.cache/brackenfold"},
        {"relative", "/h", "/h/.cache/brackenfold"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(BannerFolderFrom(c.cacheHome, c.home), c.expected)
            << (c.cacheHome ? c.cacheHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
    EXPECT_EQ(BannerFilePath("/c/brackenfold"), "/c/brackenfold/Brackenfold_banner_4.0.bmp");
    EXPECT_EQ(BannerFilePath(""), "");
}

// The runtime folder is emptied at logout, which would break every saved page's banner.
TEST(BannerFolder, TheRuntimeFolderIsNotUsedEvenWhenSet) {
    const ScopedVariable runtime("XDG_RUNTIME_DIR", "/run/user/7");
    const ScopedVariable cache("XDG_CACHE_HOME", "/c");
    EXPECT_EQ(DefaultBannerFolder(), "/c/brackenfold");
}
#endif

class BannerFile : public ::testing::Test {
protected:
    // Two levels that do not exist at first, so saving has to create the parent as well.
    std::filesystem::path Folder() const { return dir / "cache" / "brackenfold"; }
    std::string Path() const { return BannerFilePath(Folder().string()); }

    test::TempDir dir;
    BannerImage banner = MakeBanner();
};

TEST_F(BannerFile, IsWrittenOnceIntoAPrivateFolder) {
    ASSERT_EQ(SaveBannerToFile(Path(), banner), 1);
    const auto expected = EncodeBannerBmp(banner);
    EXPECT_EQ(ReadFile(Path()), std::string(expected.begin(), expected.end()));
#if !defined(_WIN32)
    EXPECT_EQ(ModeOf(Folder()), 0700u);
    EXPECT_EQ(ModeOf(dir / "cache"), 0700u);
#endif
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"Brackenfold_banner_4.0.bmp"});

    // A file of the right size is reused as it is.
    std::string planted = ReadFile(Path());
    // Byte 100 lies in the pixels, past the 54-byte header, so the size stays right while the
    // content differs; only a file left untouched keeps the X.
    planted[100] = 'X';
    test::WriteFile(Path(), planted);
    ASSERT_EQ(SaveBannerToFile(Path(), banner), 1);
    EXPECT_EQ(ReadFile(Path()), planted);
}

TEST_F(BannerFile, AFileOfAnotherSizeIsWrittenAgain) {
    test::WriteFile(Path(), "not a picture");
    ASSERT_EQ(SaveBannerToFile(Path(), banner), 1);
    EXPECT_EQ(ReadFile(Path()).size(), kBannerFileBytes);
}

#if !defined(_WIN32)
// Modes, and links, which need a privilege on Windows.
TEST_F(BannerFile, AWiderFolderIsMadePrivate) {
    std::filesystem::create_directories(Folder());
    // chmod sets the mode exactly, whereas create_directories is subject to the umask.
    ASSERT_EQ(::chmod(Folder().c_str(), 0777), 0);
    ASSERT_EQ(SaveBannerToFile(Path(), banner), 1);
    EXPECT_EQ(ModeOf(Folder()), 0700u);
}

TEST_F(BannerFile, ALinkInPlaceOfTheFileIsReplacedNotFollowed) {
    std::filesystem::create_directories(Folder());
    const auto victim = dir / "victim";
    // The victim has exactly the banner's size, so a size check that followed the link would take
    // it for a finished banner and keep the link.
    test::WriteFile(victim, std::string(kBannerFileBytes, 'v'));
    std::filesystem::create_symlink(victim, Path());

    ASSERT_EQ(SaveBannerToFile(Path(), banner), 1);
    EXPECT_EQ(ReadFile(victim), std::string(kBannerFileBytes, 'v'));
    EXPECT_FALSE(std::filesystem::is_symlink(Path()));
    EXPECT_EQ(ReadFile(Path()).substr(0, 2), "BM");
}

TEST_F(BannerFile, ALinkInPlaceOfTheFolderIsRefused) {
    const auto elsewhere = dir / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // Only the parent is created, leaving the last name free for the link.
    std::filesystem::create_directories(Folder().parent_path());
    std::filesystem::create_directory_symlink(elsewhere, Folder());

    EXPECT_EQ(SaveBannerToFile(Path(), banner), 0);
    EXPECT_TRUE(FolderEntries(elsewhere).empty());
}
#endif

TEST_F(BannerFile, AFailedWriteLeavesNoFile) {
    using Op = test::FailingFileOps::Op;
    for (const Op op : {Op::CreateNew, Op::Write, Op::Sync, Op::Close, Op::Rename}) {
        test::FailingFileOps files;
        files.failing = op;
        EXPECT_EQ(SaveBannerToFile(Path(), banner, files), 0);
        EXPECT_TRUE(FolderEntries(Folder()).empty()) << static_cast<int>(op);
    }
}

TEST_F(BannerFile, ThePageSavesTheBannerAndLinksToIt) {
    test::RecordingErrorSink sink;
    ReportContext context(sink);
    context.banner.folder = Folder().string();
    context.banner.image = &banner;
    const auto page = dir / "page.html";
    ASSERT_EQ(ExportResultToFile(test::MakeList({}), page.string(), context), 1);
    EXPECT_EQ(ReadFile(Path()).size(), kBannerFileBytes);
    EXPECT_NE(ReadFile(page).find("<img src=\"" + FileUrlOf(Path()) + "\""), std::string::npos);
}

// Unescaped, # would start a fragment, ? a query, and the quote would end the src attribute. The
// test sets no image, as only the address matters here.
TEST_F(BannerFile, AFolderWithSpecialCharactersStaysOneAddress) {
    test::RecordingErrorSink sink;
    ReportContext context(sink);
    context.banner.folder = (dir / "a #b?c&d\"e").string();
    const auto page = dir / "page.html";
    ASSERT_EQ(ExportResultToFile(test::MakeList({}), page.string(), context), 1);
    EXPECT_NE(ReadFile(page).find("/a%20%23b%3Fc%26d%22e/Brackenfold_banner_4.0.bmp\""),
              std::string::npos);
}

// The folder's absence shows that the page is opened before the banner is saved; a failed export
// leaves no trace in the cache.
TEST_F(BannerFile, APageThatCannotBeCreatedSavesNoBanner) {
    test::RecordingErrorSink sink;
    ReportContext context(sink);
    context.banner.folder = Folder().string();
    context.banner.image = &banner;
    EXPECT_EQ(ExportResultToFile(test::MakeList({}), (dir / "missing/page.html").string(), context),
              0);
    EXPECT_FALSE(std::filesystem::exists(Folder()));
}

} // namespace
} // namespace brackenfold
