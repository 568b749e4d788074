// NameTextToUtf8 over any bytes of any string type: the first byte picks the type.
#include "FuzzCheck.h"
#include "Utf8Decode.h"
#include "certstore/NameText.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace brackenfold::fuzz {
namespace {

constexpr std::array<NameStringType, 5> kTypes{NameStringType::Utf8, NameStringType::Bmp,
                                               NameStringType::Universal, NameStringType::Latin1,
                                               NameStringType::Other};
// The longest UTF-8 character: a cut name is at most this much short of the limit.
constexpr std::size_t kMaxCharBytes = 4;

// What a name must never show as it is.
bool IsHidden(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Input that needs no replacement comes through unchanged, or cut at a character boundary.
void CheckUnchangedOrCut(const std::string& out, std::string_view in) {
    if (in.size() <= kMaxNameBytes) {
        Check(out == in, "a clean name comes through unchanged");
    } else {
        Check(in.substr(0, out.size()) == out, "a long clean name is cut, not changed");
        Check(out.size() + kMaxCharBytes > kMaxNameBytes, "a long name is cut at the limit");
    }
}

bool IsClean(const std::u32string& text) {
    for (const char32_t c : text) {
        if (IsHidden(c))
            return false;
    }
    return true;
}

void CheckOutput(NameStringType type, std::string_view in, const std::string& out) {
    Check(out.size() <= kMaxNameBytes, "a name fits the row buffer");
    const auto decoded = DecodeUtf8(out);
    Check(decoded.has_value(), "a name is UTF-8");
    Check(IsClean(*decoded), "a name holds no control or bidirectional control");
    if (type == NameStringType::Utf8) {
        const auto input = DecodeUtf8(in);
        if (input && IsClean(*input))
            CheckUnchangedOrCut(out, in);
    }
    if (type == NameStringType::Latin1) {
        std::u32string bytes;
        for (const char c : in)
            bytes.push_back(static_cast<unsigned char>(c));
        if (IsClean(bytes))
            CheckUnchangedOrCut(out, EncodeUtf8(bytes));
    }
    if (type == NameStringType::Other)
        Check(!out.empty() && out.front() == '#', "a non-string value is shown as hex");
}

} // namespace
} // namespace brackenfold::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brackenfold;
    if (size == 0)
        return 0;
    const NameStringType type = fuzz::kTypes[data[0] % fuzz::kTypes.size()];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The in-place form must replace what the string held before.
    std::string reused(kMaxNameBytes, 'x');
    NameTextToUtf8(type, bytes, reused);
    fuzz::Check(reused == NameTextToUtf8(type, bytes), "both forms give the same text");
    fuzz::CheckOutput(type, bytes, reused);
    return 0;
}
