#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brackenfold::fuzz {

// The code points of well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF); nullopt for anything else. Written apart from the program's own decoders so
// that it can judge them.
[[nodiscard]] std::optional<std::u32string> DecodeUtf8(std::string_view bytes);

[[nodiscard]] std::string EncodeUtf8(std::u32string_view text);

} // namespace brackenfold::fuzz
