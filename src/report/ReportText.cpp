#include "report/ReportText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace brackenfold {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
constexpr std::size_t kMaxUtf8Continuation = 3;

bool IsContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the character a lead byte starts; 1 for ASCII and for bytes that start
// none.
std::size_t SequenceLength(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xE0) == 0xC0)
        return 2;
    if ((byte & 0xF0) == 0xE0)
        return 3;
    if ((byte & 0xF8) == 0xF0)
        return 4;
    return 1;
}

struct DecodedChar {
    std::uint32_t code = 0;
    std::size_t length = 0; // 0: not UTF-8
};

// One UTF-8 character at the start of text, refusing overlong forms, surrogates and
// values past U+10FFFF.
DecodedChar DecodeUtf8(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!IsContinuationByte(byte))
            return {};
        code = (code << 6) | (byte & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return {code, length};
}

bool IsXmlChar(std::uint32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000;
}

std::string_view HtmlEntity(char c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&#39;";
    default:
        return {};
    }
}

std::string_view XmlEntity(char c) {
    return c == '\'' ? std::string_view("&apos;") : HtmlEntity(c);
}

using ByteTable = std::array<bool, 256>;

constexpr bool IsMarkupChar(unsigned byte) {
    return byte == '&' || byte == '<' || byte == '>' || byte == '"' || byte == '\'';
}

// The ASCII bytes an XML text or comment takes as they are.
constexpr ByteTable MakeTable(bool (*plain)(unsigned)) {
    ByteTable table{};
    for (unsigned byte = 0; byte < table.size(); ++byte)
        table[byte] = plain(byte);
    return table;
}

constexpr ByteTable kXmlTextPlain = MakeTable([](unsigned byte) {
    return byte < 0x80 && !IsMarkupChar(byte) &&
           (byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r');
});
constexpr ByteTable kXmlCommentPlain = MakeTable([](unsigned byte) {
    return byte < 0x80 && byte != '-' &&
           (byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r');
});

// Reports are mostly plain text, so the escapes look at eight bytes at a time and copy
// every word in which no byte can need attention as it is.
using Word = std::uint64_t;
constexpr Word kOnes = 0x0101010101010101ULL;
constexpr Word kHighBits = kOnes * 0x80;

// Whether any byte of the word is below limit (at most 0x80); exact as a whole.
constexpr bool HasByteBelow(Word word, unsigned limit) {
    return ((word - kOnes * limit) & ~word & kHighBits) != 0;
}

constexpr bool HasByte(Word word, unsigned char byte) {
    return HasByteBelow(word ^ (kOnes * byte), 1);
}

// The tests of a word are objects rather than functions, so that WriteFiltered inlines them.
constexpr auto HasMarkup = [](Word word) {
    return HasByte(word, '&') || HasByte(word, '<') || HasByte(word, '>') || HasByte(word, '"') ||
           HasByte(word, '\'');
};

constexpr auto MayNeedXmlWork = [](Word word) {
    constexpr unsigned kFirstPrintable = 0x20;
    return (word & kHighBits) != 0 || HasByteBelow(word, kFirstPrintable) || HasMarkup(word);
};

constexpr auto MayNeedCommentWork = [](Word word) {
    constexpr unsigned kFirstPrintable = 0x20;
    return (word & kHighBits) != 0 || HasByteBelow(word, kFirstPrintable) || HasByte(word, '-');
};

constexpr auto MayNeedCsvWork = [](Word word) { return HasByte(word, '"'); };

// The bytes of text from i, fewer than a word's, as a word that holds them first (in memory
// order) and then spaces, which never need work. The text holds at least a word's bytes.
Word TailWord(std::string_view text, std::size_t i) {
    constexpr unsigned kBits = 8;
    constexpr Word kSpaces = kOnes * ' ';
    const unsigned done = static_cast<unsigned>(sizeof(Word) - (text.size() - i)) * kBits;
    Word word = 0;
    std::memcpy(&word, text.data() + text.size() - sizeof word, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        return (word >> done) | (kSpaces << (sizeof(Word) * kBits - done));
    else
        return (word << done) | (kSpaces >> (sizeof(Word) * kBits - done));
}

// Copies text to out: whole words in which mayNeedWork finds nothing as they are, every
// other byte through writeAt(out, i), which writes what stands for the text from i and
// returns how many of its bytes that took. Short texts are looked at byte by byte: padding
// them into a word would make the load wait for the padding's stores.
template <typename MayNeedWork, typename WriteAt>
char* WriteFiltered(char* out, std::string_view text, MayNeedWork mayNeedWork, WriteAt writeAt) {
    std::size_t i = 0;
    while (text.size() - i >= sizeof(Word)) {
        Word word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (!mayNeedWork(word)) {
            std::memcpy(out, &word, sizeof word);
            out += sizeof word;
            i += sizeof word;
            continue;
        }
        // A character may run past the word's end; the next word starts after it.
        for (const std::size_t end = i + sizeof word; i < end;)
            i += writeAt(out, i);
    }
    if (i < text.size() && text.size() >= sizeof(Word)) {
        const Word tail = TailWord(text, i);
        if (!mayNeedWork(tail)) {
            std::memcpy(out, &tail, sizeof tail);
            return out + (text.size() - i);
        }
    }
    while (i < text.size())
        i += writeAt(out, i);
    return out;
}

// Writes the character at text[i] if XML allows it, U+FFFD if it is not UTF-8 or not an
// XML character, and hands plain ASCII bytes that the table does not pass to onSpecial.
template <typename OnSpecial>
std::size_t WriteXmlCharAt(char*& out, std::string_view text, std::size_t i, const ByteTable& plain,
                           OnSpecial onSpecial) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (plain[byte]) {
        *out++ = text[i];
        return 1;
    }
    if (byte < 0x80) {
        if (IsXmlChar(byte))
            onSpecial(out, text[i]);
        else
            out = PutText(out, kReplacementCharacter);
        return 1;
    }
    const DecodedChar decoded = DecodeUtf8(text.substr(i));
    if (decoded.length == 0) {
        out = PutText(out, kReplacementCharacter);
        return 1;
    }
    out = IsXmlChar(decoded.code) ? PutText(out, text.substr(i, decoded.length))
                                  : PutText(out, kReplacementCharacter);
    return decoded.length;
}

// Makes room for the most an escape can write, lets write fill it and keeps what it wrote.
template <typename Write> void AppendWritten(std::string& out, std::size_t most, Write write) {
    const std::size_t old = out.size();
    out.resize(old + most);
    out.resize(static_cast<std::size_t>(write(out.data() + old) - out.data()));
}

} // namespace

std::string_view CutLongUtf8(std::string_view text, std::size_t maxBytes) {
    // The byte at maxBytes is the first one dropped: if it continues a character, that
    // character started before it and goes too.
    std::size_t lead = maxBytes;
    while (lead > 0 && maxBytes - lead < kMaxUtf8Continuation &&
           IsContinuationByte(static_cast<unsigned char>(text[lead])))
        --lead;
    return text.substr(0, SequenceLength(text[lead]) > maxBytes - lead ? lead : maxBytes);
}

char* WriteHtmlEscaped(char* out, std::string_view text) {
    return WriteFiltered(out, text, HasMarkup, [&](char*& to, std::size_t i) {
        const std::string_view entity = HtmlEntity(text[i]);
        to = entity.empty() ? PutText(to, text.substr(i, 1)) : PutText(to, entity);
        return std::size_t{1};
    });
}

char* WriteXmlEscaped(char* out, std::string_view text) {
    return WriteFiltered(out, text, MayNeedXmlWork, [&](char*& to, std::size_t i) {
        return WriteXmlCharAt(to, text, i, kXmlTextPlain,
                              [](char*& at, char c) { at = PutText(at, XmlEntity(c)); });
    });
}

char* WriteCsvQuoted(char* out, std::string_view text) {
    *out++ = '"';
    out = WriteFiltered(out, text, MayNeedCsvWork, [&](char*& to, std::size_t i) {
        if (text[i] == '"')
            *to++ = '"';
        *to++ = text[i];
        return std::size_t{1};
    });
    *out++ = '"';
    return out;
}

void AppendHtmlEscaped(std::string& out, std::string_view text) {
    AppendWritten(out, EscapeRoom(text.size()),
                  [&](char* to) { return WriteHtmlEscaped(to, text); });
}

void AppendXmlEscaped(std::string& out, std::string_view text) {
    AppendWritten(out, EscapeRoom(text.size()),
                  [&](char* to) { return WriteXmlEscaped(to, text); });
}

std::string XmlCommentText(std::string_view text) {
    std::string out;
    AppendWritten(out, EscapeRoom(text.size() + 1), [&](char* start) {
        // A hyphen after a hyphen, and at the end, gets a space before the comment's "-->".
        const auto afterHyphen = [start](char* at) { return at > start && at[-1] == '-'; };
        char* end = WriteFiltered(start, text, MayNeedCommentWork, [&](char*& to, std::size_t i) {
            return WriteXmlCharAt(to, text, i, kXmlCommentPlain, [&](char*& at, char c) {
                if (afterHyphen(at))
                    *at++ = ' ';
                *at++ = c;
            });
        });
        if (afterHyphen(end))
            *end++ = ' ';
        return end;
    });
    return out;
}

void AppendCsvQuoted(std::string& out, std::string_view text) {
    AppendWritten(out, EscapeRoom(text.size()), [&](char* to) { return WriteCsvQuoted(to, text); });
}

std::string FileUrlPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
#if defined(_WIN32)
    // "C:\a b\c" is the address path "/C:/a%20b/c": the drive keeps its colon, which
    // encoded would read as a host name, and a backslash separates folders as '/' does.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        out.push_back('/');
        out.append(path.substr(0, 2));
        path.remove_prefix(2);
    }
#endif
    for (char c : path) {
#if defined(_WIN32)
        if (c == '\\')
            c = '/';
#endif
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                           c == '~' || c == '/';
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
    }
    return out;
}

} // namespace brackenfold
