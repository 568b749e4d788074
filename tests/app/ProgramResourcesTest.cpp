/*
 * Opens the built Windows program as a data file, without running it, and checks the version
 * block, the manifest and the first icon stored in it. The version test reads the file by its
 * path, while the other two go through the module handle that the fixture loads before each test
 * and frees after it. Icons are compared pixel by pixel with what the drawing code produces, so
 * the stored artwork and the drawn artwork cannot drift apart unnoticed.
 */
#include "artwork/Pictures.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

// The empty wide literal joins with the macro's narrow one, which makes the whole path a wide
// string.
const wchar_t* const kProgram = L"" BRACKENFOLD_PROGRAM_FILE;

class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        // Mapped for its resources only: no code of the program runs and its imports are not
        // resolved.
        module = ::LoadLibraryExW(kProgram, nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override { ::FreeLibrary(module); }

    // Gives the raw bytes of a resource, or an empty string if it is absent. The length comes from
    // SizeofResource because resource data need not end in a zero. Nothing is freed here, as the
    // bytes belong to the module and are copied.
    std::string Resource(LPCWSTR name, LPCWSTR type) {
        HRSRC found = ::FindResourceW(module, name, type);
        if (!found)
            return {};
        const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
        return bytes ? std::string(bytes, ::SizeofResource(module, found)) : std::string();
    }

    HMODULE module = nullptr;
};

TEST_F(ProgramResources, VersionIsTheProgramsOwn) {
    DWORD ignored = 0;
    std::vector<char> info(::GetFileVersionInfoSizeW(kProgram, &ignored));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(::GetFileVersionInfoW(kProgram, 0, static_cast<DWORD>(info.size()), info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // VerQueryValueW returns pointers into the info buffer, so the buffer has to live as long as
    // fixed and product are used.
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG takes the low word first, so this is 0x00040000: major version 4, minor version 0.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 4));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 4));
    wchar_t* product = nullptr;
    // The block name is the language 0409 (US English) followed by the code page 04B0 (1200,
    // Unicode).
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductName",
                                 reinterpret_cast<void**>(&product), &length));
    EXPECT_STREQ(product, L"Brackenfold");
}

TEST_F(ProgramResources, ManifestAsksForModernControlsPerMonitorScalingAndNoElevation) {
    const std::string manifest = Resource(CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                             "PerMonitorV2", "level=\"asInvoker\"", "version=\"4.0.0.0\""})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

// Stops the enumeration after one group by returning FALSE. The last argument carries the address
// of the caller's string, which stays empty if the first group has a number instead of a name.
BOOL CALLBACK TakeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR first) {
    if (!IS_INTRESOURCE(name))
        *reinterpret_cast<std::wstring*>(first) = name;
    return FALSE;
}

// The pixels of the icon Windows makes of the resource at that size, as 0xAARRGGBB.
std::vector<std::uint32_t> IconPixels(HMODULE module, LPCWSTR name, int size) {
    HICON icon = static_cast<HICON>(::LoadImageW(module, name, IMAGE_ICON, size, size, 0));
    if (!icon)
        return {};
    // GetIconInfo creates new colour and mask bitmaps that the caller must delete, besides the
    // icon itself.
    ICONINFO parts{};
    ::GetIconInfo(icon, &parts);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size; // top line first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so size * size values hold the whole picture.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * size));
    HDC screen = ::GetDC(nullptr);
    const int lines =
        ::GetDIBits(screen, parts.hbmColor, 0, size, pixels.data(), &format, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(parts.hbmColor);
    ::DeleteObject(parts.hbmMask);
    ::DestroyIcon(icon);
    // A short read gives an empty vector, which cannot equal a drawn icon.
    return lines == size ? pixels : std::vector<std::uint32_t>{};
}

// Explorer shows the first icon group: it must be the program's, drawn as the window's is.
TEST_F(ProgramResources, FirstIconIsTheProgramsArtworkAtEverySize) {
    std::wstring first;
    ::EnumResourceNamesW(module, RT_GROUP_ICON, TakeFirstName, reinterpret_cast<LONG_PTR>(&first));
    // Named resources are sorted ahead of numbered ones, so the name decides which group comes
    // first.
    ASSERT_EQ(first, L"AAAA_BRACKENFOLD");
    // LoadImageW stretches another image when the group lacks the wanted size, so it is the
    // pixels, not a successful load, that show each size is right.
    for (int size : {16, 32, 48, 256}) {
        EXPECT_EQ(IconPixels(module, first.c_str(), size), art::DrawProgramIcon(size).pixels)
            << size;
    }
}

} // namespace
} // namespace brackenfold
