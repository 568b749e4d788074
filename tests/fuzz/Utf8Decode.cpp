/*
 * Converts between UTF-8 and code points, strictly on the way in and without checks on the way
 * out. DecodeUtf8 lets ReadLead classify each first byte, then adds the continuation bytes and
 * tests the finished value. One bad byte refuses the whole text.
 */
#include "Utf8Decode.h"

namespace brackenfold::fuzz {

namespace {

struct Lead {
    int length = 0; // 0: not a lead byte
    char32_t bits = 0;
    char32_t minimum = 0; // below it the form is overlong
};

Lead ReadLead(unsigned char byte) {
    if (byte < 0x80)
        return {1, byte, 0};
    if (byte >> 5 == 0x6)
        return {2, byte & 0x1Fu, 0x80};
    if (byte >> 4 == 0xE)
        return {3, byte & 0x0Fu, 0x800};
    if (byte >> 3 == 0x1E)
        return {4, byte & 0x07u, 0x10000};
    // Reached by continuation bytes (80 to BF) and by F8 to FF, none of which can start a
    // character.
    return {};
}

} // namespace

std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
    std::u32string text;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Lead lead = ReadLead(static_cast<unsigned char>(bytes[i]));
        // Testing the remaining size first keeps the loop below from reading past the end of a
        // cut-off character.
        if (lead.length == 0 || bytes.size() - i < static_cast<std::size_t>(lead.length))
            return std::nullopt;
        char32_t c = lead.bits;
        for (int k = 1; k < lead.length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            // For E2 82 AC the lead gives 2, then 0x82, then 0x20AC, the euro sign.
            c = (c << 6) | (next & 0x3Fu);
        }
        // These can be judged just on the full value: C0 AF gives 0x2F, below the two-byte minimum
        // 0x80.
        if (c < lead.minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        text.push_back(c);
        i += static_cast<std::size_t>(lead.length);
    }
    return text;
}

// Expects valid code points: surrogates would be encoded as three bytes, which DecodeUtf8 refuses.
std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace brackenfold::fuzz
