/*
 * Turns the raw bytes of a name into UTF-8 fit for display, whatever string type they came in.
 * NameTextToUtf8 picks a decoder by type; each decoder produces code points and hands them to one
 * Utf8Sink, which replaces unwanted characters, encodes the rest and enforces the length limit.
 * When Put returns false the name is full and the decoder stops at once. Bad input is never
 * reported as an error: it shows up as U+FFFD in the text.
 */
#include "certstore/NameText.h"

#include <cstdint>

namespace brackenfold {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;

// Characters a name must not carry as they are: C0 and C1 controls (NUL included), DEL, and
// the bidirectional controls that reorder what the eye reads.
bool IsHiddenCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool IsSurrogate(char32_t c) {
    return c >= kSurrogateFirst && c <= kSurrogateLast;
}

// Appends characters as UTF-8 until the next one would pass kMaxNameBytes.
class Utf8Sink {
public:
    explicit Utf8Sink(std::string& out) : m_out(out) {}

    // False once the name is full: the caller stops decoding.
    [[nodiscard]] bool Put(char32_t c) {
        // Done here once for all decoders, so they may pass on lone surrogates or oversized values
        // unchecked. Tabs and line breaks are replaced as well.
        if (IsHiddenCharacter(c) || c > kMaxCodePoint || IsSurrogate(c))
            c = kReplacement;
        char bytes[4];
        const std::size_t count = Encode(c, bytes);
        // Tested for the whole character before anything is appended, so a full name never ends
        // inside a UTF-8 sequence.
        if (m_out.size() + count > kMaxNameBytes)
            return false;
        m_out.append(bytes, count);
        return true;
    }

private:
    // Relies on Put having limited c to U+10FFFF. U+20AC takes the three-byte branch and gives E2
    // 82 AC.
    static std::size_t Encode(char32_t c, char* bytes) {
        if (c < 0x80) {
            bytes[0] = static_cast<char>(c);
            return 1;
        }
        if (c < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
            return 2;
        }
        if (c < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
            return 3;
        }
        bytes[0] = static_cast<char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        return 4;
    }

    std::string& m_out;
};

unsigned Byte(std::string_view bytes, std::size_t index) {
    // Without the cast, a byte from 0x80 up could be negative and spoil the shifts and comparisons
    // of the decoders.
    return static_cast<unsigned char>(bytes[index]);
}

// The lead byte's payload, how many continuation bytes follow and the range the first of
// them must lie in (which excludes overlong forms, surrogates and values past U+10FFFF).
struct Utf8Lead {
    char32_t value = 0;
    int continuations = -1; // -1: not a lead byte
    unsigned low = 0x80;
    unsigned high = 0xBF;
};

Utf8Lead ClassifyLead(unsigned b) {
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (b >= 0xC2 && b <= 0xDF)
        return {b & 0x1Fu, 1};
    // After E0 a second byte below A0 would encode something under U+0800; after ED one above 9F
    // would give a surrogate.
    if (b >= 0xE0 && b <= 0xEF)
        return {b & 0x0Fu, 2, b == 0xE0 ? 0xA0u : 0x80u, b == 0xED ? 0x9Fu : 0xBFu};
    // After F0 the second byte starts at 90 to stay above U+FFFF; after F4 it ends at 8F to stay
    // within U+10FFFF.
    if (b >= 0xF0 && b <= 0xF4)
        return {b & 0x07u, 3, b == 0xF0 ? 0x90u : 0x80u, b == 0xF4 ? 0x8Fu : 0xBFu};
    return {};
}

// Each maximal ill-formed subpart becomes one U+FFFD, as Unicode recommends.
void DecodeUtf8(std::string_view bytes, Utf8Sink& sink) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned b = Byte(bytes, i++);
        if (b < 0x80) {
            if (!sink.Put(b))
                return;
            continue;
        }
        Utf8Lead lead = ClassifyLead(b);
        // A stray continuation byte or an impossible lead has -1 here, skips the loop and becomes
        // one replacement.
        bool valid = lead.continuations > 0;
        for (int k = 0; valid && k < lead.continuations; ++k) {
            const unsigned next = i < bytes.size() ? Byte(bytes, i) : 0;
            valid = i < bytes.size() && next >= lead.low && next <= lead.high;
            // A byte that does not fit is not consumed but read again as a possible start: E2 82
            // 41 gives one U+FFFD and then "A".
            if (valid) {
                lead.value = (lead.value << 6) | (next & 0x3F);
                // The narrowed range holds for the first continuation byte only.
                lead.low = 0x80;
                lead.high = 0xBF;
                ++i;
            }
        }
        if (!sink.Put(valid ? lead.value : kReplacement))
            return;
    }
}

void DecodeUtf16Be(std::string_view bytes, Utf8Sink& sink) {
    std::size_t i = 0;
    auto unit = [&](std::size_t at) {
        return char32_t{(Byte(bytes, at) << 8) | Byte(bytes, at + 1)};
    };
    // Needs two bytes for a unit, so a single byte at the end is left for the check after the
    // loop.
    while (i + 1 < bytes.size()) {
        char32_t c = unit(i);
        i += 2;
        // The second unit is consumed only if it completes the pair; otherwise the lone surrogate
        // goes to Put, and the next unit is decoded by itself. D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = U+1F600.
        if (c >= kSurrogateFirst && c < kLowSurrogateFirst && i + 1 < bytes.size()) {
            const char32_t low = unit(i);
            if (low >= kLowSurrogateFirst && low <= kSurrogateLast) {
                c = 0x10000 + ((c - kSurrogateFirst) << 10) + (low - kLowSurrogateFirst);
                i += 2;
            }
        }
        if (!sink.Put(c))
            return;
    }
    if (i < bytes.size())
        (void)sink.Put(kReplacement); // an odd length leaves half a character
}

void DecodeUtf32Be(std::string_view bytes, Utf8Sink& sink) {
    std::size_t i = 0;
    for (; i + 3 < bytes.size(); i += 4) {
        const std::uint32_t c = (Byte(bytes, i) << 24) | (Byte(bytes, i + 1) << 16) |
                                (Byte(bytes, i + 2) << 8) | Byte(bytes, i + 3);
        if (!sink.Put(c))
            return;
    }
    // One to three bytes left over make a single replacement.
    if (i < bytes.size())
        (void)sink.Put(kReplacement);
}

void DecodeLatin1(std::string_view bytes, Utf8Sink& sink) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A Latin-1 byte is its own code point: E9 becomes C3 A9. Bytes 80 to 9F are controls and
        // get replaced by Put.
        if (!sink.Put(Byte(bytes, i)))
            return;
    }
}

void EncodeHex(std::string_view bytes, Utf8Sink& sink) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The mark tells hex apart from decoded text: the bytes 0C 41 give "#0C41", and empty input
    // gives "#" alone.
    if (!sink.Put('#'))
        return;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!sink.Put(kHex[Byte(bytes, i) >> 4]) || !sink.Put(kHex[Byte(bytes, i) & 0x0F]))
            return;
    }
}

} // namespace

void NameTextToUtf8(NameStringType type, std::string_view bytes, std::string& out) {
    // The sink measures the whole string against the limit, so old content has to go first. For
    // the same reason bytes must not be a view into out.
    out.clear();
    Utf8Sink sink(out);
    switch (type) {
    case NameStringType::Utf8:
        DecodeUtf8(bytes, sink);
        break;
    case NameStringType::Bmp:
        DecodeUtf16Be(bytes, sink);
        break;
    case NameStringType::Universal:
        DecodeUtf32Be(bytes, sink);
        break;
    case NameStringType::Latin1:
        DecodeLatin1(bytes, sink);
        break;
    case NameStringType::Other:
        EncodeHex(bytes, sink);
        break;
    }
}

std::string NameTextToUtf8(NameStringType type, std::string_view bytes) {
    std::string out;
    // The overload with an out string does the work and lets a caller reuse one string for many
    // names.
    NameTextToUtf8(type, bytes, out);
    return out;
}

} // namespace brackenfold
