/*
 * Converts between UTF-8 and UTF-16 in two calls each way: the first measures, the second fills a
 * string of that size.
 */
#include "common/WideText.h"

#include <windows.h>

#include <climits>

namespace brackenfold {

std::wstring Utf8ToWide(std::string_view text) {
    // The Windows call rejects a length of zero and takes lengths as int, so both cases give an
    // empty result.
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int size = static_cast<int>(text.size());
    // With an explicit size no terminating null is counted: the two bytes of é give a length of 1.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string WideToUtf8(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

} // namespace brackenfold
