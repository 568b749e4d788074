/*
 * Builds the table of awkward name values that the seed writers turn into certificates and raw
 * inputs. Each entry pairs a label with an ASN.1 string type and its bytes, and the table is made
 * anew on each call, so callers share no state.
 */
#include "HostileNames.h"

#include <openssl/asn1.h>

namespace brackenfold::fuzz {

namespace {

using namespace std::string_literals;

// Past every cut the program makes; two-byte characters so that the cuts fall inside one.
constexpr std::size_t kHugeNameChars = 32 * 1024;

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

std::vector<HostileName> HostileNames() {
    // The s suffix keeps zero bytes inside a literal: "\0A\0B\0"s is five bytes, one short of
    // three two-byte characters. Labels become file names, so they must differ from one another.
    // The huge name is 32768 times two bytes, 65536 in all.
    return {
        {"embedded_nul", V_ASN1_UTF8STRING, "trusted\0.example"s},
        {"bmp_odd_length", V_ASN1_BMPSTRING, "\0A\0B\0"s},
        {"bmp_surrogates", V_ASN1_BMPSTRING, "\xD8\x3D\xDE\x00\xD8\x00\0A\xDC\x00"s},
        {"universal", V_ASN1_UNIVERSALSTRING, "\0\x01\xF6\x00\0\0\0A\0\x11\0\0\0\0\xD8\0"s},
        {"invalid_utf8", V_ASN1_UTF8STRING, "\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82"s},
        {"bidi_controls", V_ASN1_UTF8STRING, "\xE2\x80\xAEgpj.exe \xE2\x81\xA6x\xE2\x81\xA9"s},
        {"zero_width", V_ASN1_UTF8STRING, "pay\xE2\x80\x8Bpal\xEF\xBB\xBF\xE2\x80\x8D"s},
        {"huge_common_name", V_ASN1_UTF8STRING, Repeat("\xC3\xA9", kHugeNameChars)},
        {"markup", V_ASN1_UTF8STRING, "<b>bold</b> & \"quoted\" 'single' <script>"s},
        {"format_directives", V_ASN1_UTF8STRING, "%n%s%x%p%% %1$s"s},
        {"csv_breakers", V_ASN1_UTF8STRING, "a,\"b\"\r\nc,\""s},
        {"xml_breakers", V_ASN1_UTF8STRING, "]]><!-- -- --><?pi?>&amp;\xEF\xBF\xBF"s},
        {"latin1_high", V_ASN1_T61STRING, "caf\xE9 \x80\x9F\xFF"s},
        {"white_space", V_ASN1_PRINTABLESTRING, "  padded\t "s},
        {"empty", V_ASN1_UTF8STRING, ""s},
        {"octet_string", V_ASN1_OCTET_STRING, "\x01\x02\xFE\xFF"s},
    };
}

} // namespace brackenfold::fuzz
