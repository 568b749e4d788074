/*
 * Checks the text helpers the report writers build on: cutting at a byte limit, making text fit
 * for an XML comment, escaping for HTML, XML and CSV, building a file URL path and trimming. Each
 * is called directly with small inputs, and the results are compared byte by byte. The appending
 * helpers add to a string the caller owns, so each check starts from an empty one. The last test
 * moves a special character through every place of short texts, because the escapes work on
 * several bytes at once.
 */
#include "report/ReportText.h"

#include <gtest/gtest.h>

#include <array>

namespace brackenfold {
namespace {

TEST(CutUtf8, KeepsOnlyWholeCharactersWithinTheLimit) {
    struct Case {
        std::string_view text;
        std::size_t limit;
        std::string_view kept;
    };
    // The limit counts bytes, not characters. The euro sign takes three, so "a€" fits in 4 bytes,
    // while a limit of 2 or 3 keeps only "a". A character longer than the whole limit leaves
    // nothing. Bytes that form no UTF-8 character are cut at the limit itself, so the search for a
    // character's start cannot eat up the text.
    const std::array<Case, 9> cases{{
        {"abcdef", 4, "abcd"},
        {"abc", 3, "abc"},
        {"ab\xC3\xA9", 3, "ab"},   // é split after its first byte
        {"a\xE2\x82\xAC", 2, "a"}, // € split after one byte
        {"a\xE2\x82\xAC", 3, "a"}, // € split after two bytes
        {"a\xE2\x82\xAC"
         "b",
         4, "a\xE2\x82\xAC"},                          // € whole
        {"\xF0\x9F\x98\x80x", 3, ""},                  // a four-byte character
        {"a\x80\x80\x80\x80\x80", 4, "a\x80\x80\x80"}, // not UTF-8: a plain cut
        {"\xE9\xE9\xE9", 2, "\xE9\xE9"},               // Latin-1 bytes: a plain cut
    }};
    for (const Case& c : cases)
        EXPECT_EQ(CutUtf8(c.text, c.limit), c.kept) << c.text << " " << c.limit;
}

// XML allows neither two hyphens in a row inside a comment nor one right before its end. A space
// after the hyphen solves both: "a---b" becomes "a- - -b" and "ends-" gains a space. A control
// character that XML forbids turns into U+FFFD, the bytes EF BF BD.
TEST(XmlCommentText, HasNoDoubleHyphenAndNoHyphenAtItsEnd) {
    EXPECT_EQ(XmlCommentText("Report by X (http://a--b.example/--)"),
              "Report by X (http://a- -b.example/- -)");
    EXPECT_EQ(XmlCommentText("ends-"), "ends- ");
    EXPECT_EQ(XmlCommentText("a---b"), "a- - -b");
    EXPECT_EQ(XmlCommentText("x\x02y"), "x\xEF\xBF\xBDy");
}

TEST(ReportTextEscapes, EscapeExactlyTheSpecialCharacters) {
    std::string html;
    AppendHtmlEscaped(html, "<a href=\"x\">'&'</a> plain");
    EXPECT_EQ(html, "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt; plain");
    std::string xml;
    // Each byte that is not valid UTF-8 becomes one U+FFFD: 0xFF gives one, and the encoded
    // surrogate ED A0 80 gives three. The vertical tab is replaced because XML forbids it; the
    // ordinary tab is allowed and stays.
    AppendXmlEscaped(xml, "<&>\"' \xC3\xA9 \xFF \xED\xA0\x80 \x0B \t");
    EXPECT_EQ(xml, "&lt;&amp;&gt;&quot;&apos; \xC3\xA9 \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD"
                   "\xEF\xBF\xBD \xEF\xBF\xBD \t");
    std::string csv;
    // The four quotes inside are doubled to eight and two more enclose the field.
    AppendCsvQuoted(csv, "\"a\"\"b\"");
    EXPECT_EQ(csv, "\"\"\"a\"\"\"\"b\"\"\"");
    // Slashes stay as separators. An unescaped "#" or "?" would end the path and begin a fragment
    // or a query.
    EXPECT_EQ(FileUrlPath("/run/user/1 000/a#b?.bmp"), "/run/user/1%20000/a%23b%3F.bmp");
    EXPECT_EQ(TrimWhiteSpace(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
}

// The escapes copy eight bytes at a time; a special byte must be found wherever it stands
// in a word, in the last partial word, and next to multibyte characters.
TEST(ReportTextEscapes, FindSpecialBytesAtEveryPlaceOfAWord) {
    // The hyphen is the control: it needs no escape and must come through unchanged.
    const std::array<std::pair<char, std::string_view>, 6> specials{{{'<', "&lt;"},
                                                                     {'>', "&gt;"},
                                                                     {'&', "&amp;"},
                                                                     {'"', "&quot;"},
                                                                     {'\'', "&#39;"},
                                                                     {'-', "-"}}};
    // Lengths up to 19 give texts of two full words and a rest, so each character is met in a
    // first word, a later word and the tail.
    for (std::size_t length = 1; length <= 19; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const auto& [special, entity] : specials) {
                std::string text(length, 'x');
                text[at] = special;
                // Unless the special character stands first, the leading "x" becomes the two bytes
                // of "é", which moves the rest by one: "x<x" turns into "é<x", with "<" at byte 2.
                // That is why the place is searched for again below.
                text.replace(0, at == 0 ? 0 : 1, at == 0 ? "" : "\xC3\xA9");
                const auto split = text.find(special);
                const std::string expected =
                    text.substr(0, split) + std::string(entity) + text.substr(split + 1);
                std::string html;
                AppendHtmlEscaped(html, text);
                EXPECT_EQ(html, expected) << length << " " << at << " " << special;
                std::string xml;
                AppendXmlEscaped(xml, text);
                // The apostrophe is the one character here that the two formats write differently.
                const std::string xmlEntity = special == '\'' ? "&apos;" : std::string(entity);
                EXPECT_EQ(xml, text.substr(0, split) + xmlEntity + text.substr(split + 1));
                std::string csv;
                AppendCsvQuoted(csv, text);
                const std::string doubled = special == '"' ? "\"\"" : std::string(1, special);
                EXPECT_EQ(csv,
                          '"' + text.substr(0, split) + doubled + text.substr(split + 1) + '"');
            }
        }
    }
    std::string xml;
    // Eight plain letters fill one word, so the control byte stands alone in the rest. The length
    // is given so that the view covers all 9 bytes.
    AppendXmlEscaped(xml, std::string_view("abcdefgh\x01", 9));
    EXPECT_EQ(xml, "abcdefgh\xEF\xBF\xBD");
}

} // namespace
} // namespace brackenfold
