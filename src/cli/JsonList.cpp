#include "cli/JsonList.h"

#include <array>
#include <ostream>

namespace brackenfold {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

// The character at the front of text: its bytes, and whether they are well-formed UTF-8
// (Unicode's table of well-formed byte sequences). An ill-formed one is as long as the
// start of a well-formed sequence it has, at least one byte.
struct Utf8Character {
    std::size_t size = 1;
    bool valid = true;
};

Utf8Character NextCharacter(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return {};
    std::size_t need = 0;
    unsigned char low = 0x80; // the second byte's range, narrower after some leads
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        low = lead == 0xE0 ? 0xA0 : low;   // no overlong form
        high = lead == 0xED ? 0x9F : high; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        low = lead == 0xF0 ? 0x90 : low;   // no overlong form
        high = lead == 0xF4 ? 0x8F : high; // nothing past U+10FFFF
    } else {
        return {1, false};
    }
    std::size_t size = 1;
    for (; size < need && size < text.size(); ++size) {
        const auto byte = static_cast<unsigned char>(text[size]);
        if (byte < (size == 1 ? low : 0x80) || byte > (size == 1 ? high : 0xBF))
            break;
    }
    return {size, size == need};
}

// The escape for a character that must not stand as itself; empty for any other.
std::string_view Escape(std::string_view character, std::array<char, 6>& buffer) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    unsigned int code = 0;
    if (character.size() == 1) {
        code = static_cast<unsigned char>(character[0]);
        switch (character[0]) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        default:
            if (code >= 0x20 && code != 0x7F)
                return {};
        }
    } else if (character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
               static_cast<unsigned char>(character[1]) <= 0x9F) {
        code = static_cast<unsigned char>(character[1]); // U+0080 to U+009F
    } else if (character == kLineSeparator) {
        code = 0x2028;
    } else if (character == kParagraphSeparator) {
        code = 0x2029;
    } else {
        return {};
    }
    buffer = {'\\',
              'u',
              kHex[code >> 12 & 0xF],
              kHex[code >> 8 & 0xF],
              kHex[code >> 4 & 0xF],
              kHex[code & 0xF]};
    return {buffer.data(), buffer.size()};
}

} // namespace

void WriteJsonString(std::ostream& out, std::string_view text) {
    out.put('"');
    std::array<char, 6> buffer{};
    std::size_t plainFrom = 0; // the start of the bytes that go out as they are
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Character next = NextCharacter(text.substr(at));
        const std::string_view character = text.substr(at, next.size);
        const std::string_view replaced = next.valid ? Escape(character, buffer) : kReplacement;
        if (!replaced.empty()) {
            out.write(text.data() + plainFrom, static_cast<std::streamsize>(at - plainFrom));
            out.write(replaced.data(), static_cast<std::streamsize>(replaced.size()));
            plainFrom = at + next.size;
        }
        at += next.size;
    }
    out.write(text.data() + plainFrom, static_cast<std::streamsize>(text.size() - plainFrom));
    out.put('"');
}

void JsonListWriter::BeginObject() {
    m_out << (m_objects == 0 ? "[\n  {" : ",\n  {");
    ++m_objects;
    m_members = 0;
}

void JsonListWriter::Key(std::string_view key) {
    m_out << (m_members == 0 ? "\n    " : ",\n    ");
    ++m_members;
    WriteJsonString(m_out, key);
    m_out << ": ";
}

void JsonListWriter::String(std::string_view key, std::string_view value) {
    Key(key);
    WriteJsonString(m_out, value);
}

void JsonListWriter::Integer(std::string_view key, std::int64_t value) {
    Key(key);
    m_out << value;
}

void JsonListWriter::Boolean(std::string_view key, bool value) {
    Key(key);
    m_out << (value ? "true" : "false");
}

void JsonListWriter::Null(std::string_view key) {
    Key(key);
    m_out << "null";
}

void JsonListWriter::EndObject() {
    m_out << (m_members == 0 ? "}" : "\n  }");
}

void JsonListWriter::Finish() {
    m_out << (m_objects == 0 ? "[]\n" : "\n]\n");
}

} // namespace brackenfold
