#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brackenfold {

// A name is cut to this many bytes, at a UTF-8 character boundary, so that it fits the
// 5000-character buffer the rows are built from, terminator included.
inline constexpr std::size_t kMaxNameBytes = 4999;

// How the bytes of a name attribute are encoded, by ASN.1 string type.
enum class NameStringType {
    Utf8,      // UTF8String
    Bmp,       // BMPString: UTF-16BE
    Universal, // UniversalString: UTF-32BE
    Latin1,    // T61/Teletex, IA5, Printable, Visible, Numeric...: one byte per character
    Other,     // not a string type: shown as '#' and the hex of its bytes
};

// Converts the bytes of one name attribute to UTF-8, by their length (an embedded NUL is
// data, not an end). Control characters, the bidirectional embedding, override and isolate
// controls (which can make one name look like another) and invalid sequences each become
// U+FFFD. The result is at most kMaxNameBytes bytes. Replaces the contents of out, keeping
// its capacity.
void NameTextToUtf8(NameStringType type, std::string_view bytes, std::string& out);

[[nodiscard]] std::string NameTextToUtf8(NameStringType type, std::string_view bytes);

} // namespace brackenfold
