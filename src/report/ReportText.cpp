#include "report/ReportText.h"

#include <algorithm>
#include <array>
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

// Bytes copied as they are: reports are mostly plain text, so the escapes copy runs of
// these in one piece.
constexpr ByteTable MakeTable(bool (*plain)(unsigned)) {
    ByteTable table{};
    for (unsigned byte = 0; byte < table.size(); ++byte)
        table[byte] = plain(byte);
    return table;
}

constexpr ByteTable kHtmlPlain = MakeTable([](unsigned byte) { return !IsMarkupChar(byte); });
constexpr ByteTable kXmlTextPlain = MakeTable([](unsigned byte) {
    return byte < 0x80 && !IsMarkupChar(byte) &&
           (byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r');
});
constexpr ByteTable kXmlCommentPlain = MakeTable([](unsigned byte) {
    return byte < 0x80 && byte != '-' &&
           (byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r');
});

// Copies text through, replacing what XML cannot hold with U+FFFD. Runs of plain bytes
// and of whole, allowed UTF-8 characters are copied as they are; every other ASCII byte
// goes to onSpecial.
// Reports are mostly plain text, so the escapes look at eight bytes at a time and skip
// every word in which no byte can need attention.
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

constexpr bool HasMarkup(Word word) {
    return HasByte(word, '&') || HasByte(word, '<') || HasByte(word, '>') || HasByte(word, '"') ||
           HasByte(word, '\'');
}

constexpr bool MayNeedXmlWork(Word word) {
    constexpr unsigned kFirstPrintable = 0x20;
    return (word & kHighBits) != 0 || HasByteBelow(word, kFirstPrintable) || HasMarkup(word);
}

constexpr bool MayNeedCommentWork(Word word) {
    constexpr unsigned kFirstPrintable = 0x20;
    return (word & kHighBits) != 0 || HasByteBelow(word, kFirstPrintable) || HasByte(word, '-');
}

// Eight bytes of text from i; past its end, spaces, which never need attention.
Word LoadWord(std::string_view text, std::size_t i) {
    Word word = kOnes * ' ';
    std::memcpy(&word, text.data() + i, std::min(sizeof word, text.size() - i));
    return word;
}

// The first place at or after i in a word that may need attention, or the text's end.
template <typename MayNeedWork>
std::size_t SkipPlainWords(std::string_view text, std::size_t i, MayNeedWork mayNeedWork) {
    while (i < text.size() && !mayNeedWork(LoadWord(text, i)))
        i += sizeof(Word);
    return std::min(i, text.size());
}

template <typename MayNeedWork, typename OnSpecial>
void AppendXmlChars(std::string& out, std::string_view text, const ByteTable& plain,
                    MayNeedWork mayNeedWork, OnSpecial onSpecial) {
    std::size_t run = 0;
    std::size_t i = 0;
    std::size_t wordEnd = 0;
    while (i < text.size()) {
        if (i >= wordEnd) {
            i = SkipPlainWords(text, i, mayNeedWork);
            wordEnd = i + sizeof(Word);
            if (i >= text.size())
                break;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (plain[byte]) {
            ++i;
            continue;
        }
        std::size_t length = 1;
        bool keep = false;
        if (byte >= 0x80) {
            const DecodedChar decoded = DecodeUtf8(text.substr(i));
            keep = decoded.length != 0 && IsXmlChar(decoded.code);
            length = decoded.length == 0 ? 1 : decoded.length;
        }
        if (keep) {
            i += length;
            continue;
        }
        out.append(text.substr(run, i - run));
        if (byte >= 0x80 || !IsXmlChar(byte))
            out += kReplacementCharacter;
        else
            onSpecial(text[i]);
        i += length;
        run = i;
    }
    out.append(text.substr(run));
}

} // namespace

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // The byte at maxBytes is the first one dropped: if it continues a character, that
    // character started before it and goes too.
    std::size_t lead = maxBytes;
    while (lead > 0 && maxBytes - lead < kMaxUtf8Continuation &&
           IsContinuationByte(static_cast<unsigned char>(text[lead])))
        --lead;
    return text.substr(0, SequenceLength(text[lead]) > maxBytes - lead ? lead : maxBytes);
}

std::string_view TrimWhiteSpace(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

void AppendHtmlEscaped(std::string& out, std::string_view text) {
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        i = SkipPlainWords(text, i, HasMarkup);
        for (const auto end = std::min(i + sizeof(Word), text.size()); i < end; ++i) {
            if (kHtmlPlain[static_cast<unsigned char>(text[i])])
                continue;
            out.append(text.substr(run, i - run));
            out.append(HtmlEntity(text[i]));
            run = i + 1;
        }
    }
    out.append(text.substr(run));
}

void AppendXmlEscaped(std::string& out, std::string_view text) {
    AppendXmlChars(out, text, kXmlTextPlain, MayNeedXmlWork,
                   [&](char c) { out.append(XmlEntity(c)); });
}

std::string XmlCommentText(std::string_view text) {
    std::string out;
    AppendXmlChars(out, text, kXmlCommentPlain, MayNeedCommentWork, [&](char c) {
        if (!out.empty() && out.back() == '-')
            out.push_back(' ');
        out.push_back(c);
    });
    if (!out.empty() && out.back() == '-')
        out.push_back(' ');
    return out;
}

void AppendCsvQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t start = 0;
    for (auto quote = text.find('"'); quote != std::string_view::npos;
         quote = text.find('"', start)) {
        out.append(text.substr(start, quote - start + 1));
        out.push_back('"');
        start = quote + 1;
    }
    out.append(text.substr(start));
    out.push_back('"');
}

std::string FileUrlPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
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
