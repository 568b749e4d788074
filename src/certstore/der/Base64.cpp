/*
 * Turns base64 text into bytes through a 256-entry table that maps each character to its digit or
 * to a marker for space, padding or anything else. A fast loop handles unbroken groups of four
 * digits; the general loop goes one character at a time over breaks and padding, and returns to
 * the fast loop at the next group boundary. The decoded bytes count just when the result is true.
 */
#include "certstore/der/Base64.h"

#include <array>

namespace brackenfold {

namespace {

constexpr std::uint8_t kInvalid = 0xFF;
constexpr std::uint8_t kSpace = 0xFE;
constexpr std::uint8_t kPad = 0xFD;
constexpr int kGroupChars = 4;
constexpr int kGroupBytes = 3;
constexpr int kMinFilledBeforePad = 2;

constexpr std::array<std::uint8_t, 256> MakeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table)
        entry = kInvalid;
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    for (char c : {' ', '\t', '\r', '\n'})
        table[static_cast<unsigned char>(c)] = kSpace;
    table['='] = kPad;
    return table;
}

constexpr auto kTable = MakeTable();
constexpr std::uint8_t kMaxDigit = 63; // the markers above all lie beyond it

std::uint8_t ValueOf(char c) {
    return kTable[static_cast<unsigned char>(c)];
}

// Runs of whole groups of four alphabet characters, the bulk of every line, decoded without
// the checks of the general loop. Stops before anything else.
std::size_t DecodeWholeGroups(std::string_view text, std::size_t& at, std::uint8_t* out) {
    std::size_t written = 0;
    while (text.size() - at >= kGroupChars) {
        const std::uint32_t a = ValueOf(text[at]), b = ValueOf(text[at + 1]),
                            c = ValueOf(text[at + 2]), d = ValueOf(text[at + 3]);
        // Digits use the low six bits, so the OR of four stays at 63 or below, while one marker
        // (0xFD and up) lifts it above: a single test checks all four.
        if ((a | b | c | d) > kMaxDigit)
            break;
        const std::uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
        out[written++] = static_cast<std::uint8_t>(group >> 16);
        out[written++] = static_cast<std::uint8_t>(group >> 8);
        out[written++] = static_cast<std::uint8_t>(group);
        at += kGroupChars;
    }
    return written;
}

} // namespace

bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out) {
    // An upper bound, since four characters give at most three bytes; both loops write into it
    // without a bounds check, and the end trims it to what was written.
    out.resize(text.size() / kGroupChars * kGroupBytes);
    std::size_t written = 0;
    std::uint32_t group = 0;
    int filled = 0;
    int padding = 0;
    bool ended = false; // a group with padding was the last one
    std::size_t at = 0;
    while (at < text.size()) {
        if (filled == 0 && !ended) {
            written += DecodeWholeGroups(text, at, out.data() + written);
            if (at == text.size())
                break;
        }
        const std::uint8_t value = ValueOf(text[at++]);
        if (value == kSpace)
            continue;
        if (value == kInvalid || ended)
            return false;
        if (value == kPad) {
            if (filled < kMinFilledBeforePad)
                return false;
            ++padding;
        } else if (padding > 0) {
            return false; // data after padding
        }
        // Padding shifts in zero bits to keep the digits in place: TQ== gives 19, 16, 0, 0, so
        // group is 0x4D0000 and, with padding at 2, one byte, 0x4D, comes out.
        group = (group << 6) | (value == kPad ? 0u : value);
        if (++filled < kGroupChars)
            continue;
        const int bytes = kGroupBytes - padding;
        for (int i = 0; i < bytes; ++i)
            out[written++] = static_cast<std::uint8_t>(group >> (16 - 8 * i));
        ended = padding > 0;
        group = 0;
        filled = 0;
    }
    out.resize(written);
    return filled == 0;
}

} // namespace brackenfold
