#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brackenfold {

// A path from the UTF-8 text the program keeps paths in. On Windows a narrow path would be
// read in the ANSI code page, which loses every other character; elsewhere a path is bytes,
// which need not be UTF-8 and pass unchanged.
inline std::filesystem::path PathFromUtf8(std::string_view text) {
#if defined(_WIN32)
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(std::string(text));
#endif
}

// The UTF-8 text of a path, as PathFromUtf8 takes it.
inline std::string Utf8FromPath(const std::filesystem::path& path) {
#if defined(_WIN32)
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

} // namespace brackenfold
