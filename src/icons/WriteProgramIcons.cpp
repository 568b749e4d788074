// Writes the program icon as PNG files in the layout of an icon theme, at build time, so
// that the menu entry shows the same picture as the window:
//   brackenfold_icon_files FOLDER NAME SIZE...
// writes FOLDER/<SIZE>x<SIZE>/apps/NAME.png for each SIZE.
#include "artwork/Pictures.h"
#include "controls/PictureBitmaps.h"

#include <wx/image.h>
#include <wx/log.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr int kLargestIcon = 1024;

bool ParseSize(std::string_view text, int& size) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    return error == std::errc() && end == text.data() + text.size() && size > 0 &&
           size <= kLargestIcon;
}

bool WriteIcon(const fs::path& folder, const std::string& name, int size) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const fs::path apps = folder / square / "apps";
    std::error_code error;
    fs::create_directories(apps, error);
    if (error)
        return false;
    const wxImage image = brackenfold::ToImage(brackenfold::art::DrawProgramIcon(size));
    return image.SaveFile((apps / (name + ".png")).string(), wxBITMAP_TYPE_PNG);
}

int WriteIcons(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: brackenfold_icon_files FOLDER NAME SIZE...\n", stderr);
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        int size = 0;
        if (!ParseSize(argv[i], size)) {
            std::fprintf(stderr, "brackenfold_icon_files: not a size: %s\n", argv[i]);
            return 2;
        }
        if (!WriteIcon(argv[1], argv[2], size)) {
            std::fprintf(stderr, "brackenfold_icon_files: cannot write the %d pixel icon\n", size);
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Errors are told by the exit status; the toolkit's log would want a window.
    wxLog::EnableLogging(false);
    wxImage::AddHandler(new wxPNGHandler);
    const int status = WriteIcons(argc, argv);
    wxImage::CleanUpHandlers();
    return status;
}
