/*
 * Packs a certificate's location, its validity period and its fingerprint into single text cells
 * or reads them back. The decoders take a view and eat it from the front: TakeNumber removes one
 * number with its separator, so the order of the calls is the order of the fields. Each decoder
 * must match the text its encoder writes, separators included, and answers malformed text with
 * nullopt or false.
 */
#include "certstore/CertLocationText.h"

#include <charconv>

namespace brackenfold {
namespace {

// "<source><readOnly> <offset> <length> <nickname bytes>:<nickname><path>": the numbers
// first and the nickname counted, so that neither free text needs escaping.
template <typename Number> bool TakeNumber(std::string_view& text, char end, Number& value) {
    // std::from_chars skips no leading blanks and reports a number too large for its type as an
    // error, so both are refused. The end of the text is tested before next is read.
    const auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || next == text.data() + text.size() || *next != end)
        return false;
    // The view moves only on success; value, however, may already be set when the separator turns
    // out wrong.
    text.remove_prefix(static_cast<std::size_t>(next - text.data()) + 1);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string EncodeLocation(const CertLocation& location) {
    std::string text;
    // The source must stay a single digit that DecodeLocation accepts. Source 1, read-only, offset
    // 0, length 42, nickname "ab" and path "/x" give "11 0 42 2:ab/x".
    text += static_cast<char>('0' + static_cast<int>(location.source));
    text += location.readOnly ? '1' : '0';
    text += ' ' + std::to_string(location.offset) + ' ' + std::to_string(location.length) + ' ' +
            std::to_string(location.nickname.size()) + ':';
    text += location.nickname;
    text += location.path;
    return text;
}

std::optional<CertLocation> DecodeLocation(std::string_view text) {
    if (text.size() < 3 || text[0] < '0' || text[0] > '3' || (text[1] != '0' && text[1] != '1') ||
        text[2] != ' ')
        return std::nullopt;
    CertLocation location;
    location.source = static_cast<CertSource>(text[0] - '0');
    location.readOnly = text[1] == '1';
    text.remove_prefix(3);
    std::size_t nicknameBytes = 0;
    // The last test runs when text starts just behind the colon, so a count larger than the bytes
    // left, as in "5:ab", is refused before substr uses it.
    if (!TakeNumber(text, ' ', location.offset) || !TakeNumber(text, ' ', location.length) ||
        !TakeNumber(text, ':', nicknameBytes) || nicknameBytes > text.size())
        return std::nullopt;
    location.nickname = text.substr(0, nicknameBytes);
    location.path = text.substr(nicknameBytes);
    return location;
}

std::string EncodeValidity(FileTime notBefore, FileTime notAfter) {
    return std::to_string(notBefore) + ' ' + std::to_string(notAfter);
}

bool DecodeValidity(std::string_view text, FileTime& notBefore, FileTime& notAfter) {
    std::string_view rest = text;
    if (!TakeNumber(rest, ' ', notBefore))
        return false;
    // The second number has no separator and must reach the end of the text: "5 9x" fails, with
    // notBefore already overwritten.
    const auto [next, error] = std::from_chars(rest.data(), rest.data() + rest.size(), notAfter);
    return error == std::errc{} && next == rest.data() + rest.size();
}

std::optional<Sha256Digest> DigestFromHex(std::string_view hex) {
    Sha256Digest digest{};
    if (hex.size() != digest.size() * 2)
        return std::nullopt;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        // Two digits make one byte: "3f" gives 3 and 15, and 3 << 4 | 15 is 63.
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        digest[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return digest;
}

} // namespace brackenfold
