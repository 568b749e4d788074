#pragma once

#include <string>
#include <string_view>

namespace brackenfold {

// UTF-8 and the UTF-16 of Windows' wide functions. Ill-formed input becomes U+FFFD rather
// than an empty result, so that a name with one bad unit still shows the rest.
[[nodiscard]] std::wstring Utf8ToWide(std::string_view text);
[[nodiscard]] std::string WideToUtf8(std::wstring_view text);

} // namespace brackenfold
