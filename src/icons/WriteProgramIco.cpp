// Writes the program icon as a Windows icon file, at build time, so that Explorer and the
// taskbar show the same picture as the window:
//   brackenfold_icon_ico FILE SIZE...
#include "artwork/IconFile.h"
#include "artwork/Pictures.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

constexpr int kLargestIcon = 256;

bool ParseSize(std::string_view text, int& size) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    return error == std::errc() && end == text.data() + text.size() && size > 0 &&
           size <= kLargestIcon;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: brackenfold_icon_ico FILE SIZE...\n", stderr);
        return 2;
    }
    std::vector<brackenfold::art::RgbaImage> pictures;
    for (int i = 2; i < argc; ++i) {
        int size = 0;
        if (!ParseSize(argv[i], size)) {
            std::fprintf(stderr, "brackenfold_icon_ico: not a size: %s\n", argv[i]);
            return 2;
        }
        pictures.push_back(brackenfold::art::DrawProgramIcon(size));
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << brackenfold::art::EncodeIconFile(pictures);
    file.close();
    if (!file) {
        std::fprintf(stderr, "brackenfold_icon_ico: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
