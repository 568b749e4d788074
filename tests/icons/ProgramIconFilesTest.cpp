// The icon files the build writes for the desktop's icon theme are the window's own icon,
// pixel for pixel, at every size the theme gets, transparency included.
#include "artwork/Pictures.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdint>
#include <string>

namespace brackenfold {
namespace {

constexpr int kThemeSizes[] = {BRACKENFOLD_ICON_SIZES};

std::string IconFile(int size) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    return std::string(BRACKENFOLD_ICON_FOLDER) + "/" + square + "/apps/" + BRACKENFOLD_APP_ID +
           ".png";
}

TEST(ProgramIconFiles, EverySizeIsTheWindowsIcon) {
    wxLog::EnableLogging(false);
    wxImage::AddHandler(new wxPNGHandler);
    for (const int size : kThemeSizes) {
        SCOPED_TRACE(size);
        wxImage file;
        ASSERT_TRUE(file.LoadFile(IconFile(size), wxBITMAP_TYPE_PNG));
        ASSERT_EQ(file.GetWidth(), size);
        ASSERT_EQ(file.GetHeight(), size);
        ASSERT_TRUE(file.HasAlpha());
        const art::RgbaImage drawn = art::DrawProgramIcon(size);
        int differing = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::uint32_t pixel = drawn.pixels[std::size_t(y) * size + x];
                const bool same = file.GetAlpha(x, y) == (pixel >> 24 & 0xFF) &&
                                  file.GetRed(x, y) == (pixel >> 16 & 0xFF) &&
                                  file.GetGreen(x, y) == (pixel >> 8 & 0xFF) &&
                                  file.GetBlue(x, y) == (pixel & 0xFF);
                differing += same ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0);
        // The rounded corners stay see-through on any panel colour.
        EXPECT_EQ(file.GetAlpha(0, 0), 0);
    }
    wxImage::CleanUpHandlers();
}

} // namespace
} // namespace brackenfold
