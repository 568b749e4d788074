#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace brackenfold {

// How many bytes of a cell each report keeps at most.
inline constexpr std::size_t kHtmlCellBytes = 999;
inline constexpr std::size_t kXmlCellBytes = 9999;
inline constexpr std::size_t kTextCellBytes = 9999;

// CutUtf8 for a text longer than maxBytes.
std::string_view CutLongUtf8(std::string_view text, std::size_t maxBytes);

// The longest prefix of text within maxBytes that does not end inside a UTF-8 character.
// Bytes that are not UTF-8 are cut at maxBytes exactly.
inline std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    return text.size() <= maxBytes ? text : CutLongUtf8(text, maxBytes);
}

// Without leading and trailing space, tab, line feed, vertical tab, form feed and
// carriage return.
inline std::string_view TrimWhiteSpace(std::string_view text) {
    // One test per byte: a bit for each of the six characters.
    constexpr std::uint64_t kSpaces = (1ULL << ' ') | (1ULL << '\t') | (1ULL << '\n') |
                                      (1ULL << '\v') | (1ULL << '\f') | (1ULL << '\r');
    const auto isSpace = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' && ((kSpaces >> byte) & 1) != 0;
    };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Copies text to out, which has room for it; returns the end of the copy. Cells are short,
// so a text of one to four words is copied here, a word at a time and the last word
// overlapping the one before, rather than through a library call.
inline char* PutText(char* out, std::string_view text) {
    using Word = std::uint64_t;
    constexpr std::size_t kMostWords = 4;
    const std::size_t size = text.size();
    if (size == 0) // an empty view may hold no pointer at all
        return out;
    if (size < sizeof(Word) || size > kMostWords * sizeof(Word)) {
        std::memcpy(out, text.data(), size);
        return out + size;
    }
    Word word = 0;
    for (std::size_t i = 0; i + sizeof(Word) < size; i += sizeof(Word)) {
        std::memcpy(&word, text.data() + i, sizeof word);
        std::memcpy(out + i, &word, sizeof word);
    }
    std::memcpy(&word, text.data() + size - sizeof word, sizeof word);
    std::memcpy(out + size - sizeof word, &word, sizeof word);
    return out + size;
}

// The room the Write forms of the escapes below need at out for a text of textBytes: at
// most six bytes for each byte (an entity such as "&quot;" for one character), and a word
// more, as they copy whole words. They return the end of what they wrote.
constexpr std::size_t EscapeRoom(std::size_t textBytes) {
    constexpr std::size_t kMostBytesPerByte = 6;
    return kMostBytesPerByte * textBytes + sizeof(std::uint64_t);
}

// & < > " ' as character references, so that no text can open a tag or leave an
// attribute value.
void AppendHtmlEscaped(std::string& out, std::string_view text);
char* WriteHtmlEscaped(char* out, std::string_view text);

// Character data for an XML 1.0 document declared UTF-8: & < > " ' as entity
// references, and every byte sequence that is not UTF-8 or not an XML character (most
// control characters) as U+FFFD, which XML has no other way to hold.
void AppendXmlEscaped(std::string& out, std::string_view text);
char* WriteXmlEscaped(char* out, std::string_view text);

// Text that may stand inside an XML comment: the XML characters of AppendXmlEscaped with
// illegal ones replaced, no "--" and no '-' at its end.
std::string XmlCommentText(std::string_view text);

// One quoted CSV field: the text in double quotes, each quote inside doubled.
void AppendCsvQuoted(std::string& out, std::string_view text);
char* WriteCsvQuoted(char* out, std::string_view text);

// A local path as the path of a file:// URL: bytes other than letters, digits, "-._~/"
// percent-encoded, so that spaces, '#' or '?' in a folder name cannot change the address.
std::string FileUrlPath(std::string_view path);

} // namespace brackenfold
