/*
 * Checks how NameTextToUtf8 turns the raw bytes of a name, tagged with their string type, into
 * UTF-8 for display. A table of inputs with their exact expected output drives one parameterized
 * test. Separate tests cover the length limit and the overload that fills a caller's string.
 * Malformed input and control characters are expected as replacement characters in the text, not
 * as errors.
 */
#include "certstore/NameText.h"

#include <gtest/gtest.h>

#include <string>

namespace brackenfold {
namespace {

using namespace std::string_literals;

// U+FFFD in UTF-8. It takes three bytes, which matters where replacements are counted against the
// length limit.
const std::string kReplacement = "\xEF\xBF\xBD";

// One table row. Inputs holding a NUL byte need the s suffix, because a plain literal would end at
// the first NUL. The label becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores.
struct Case {
    const char* label;
    NameStringType type;
    std::string bytes;
    std::string expected;
};

// Names the case in gtest's messages (instead of a dump of its bytes).
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

class NameTextCase : public ::testing::TestWithParam<Case> {};

// The rows fix how many replacements bad UTF-8 gives. A sequence cut short counts once (E2 82
// gives one), while bytes that can form no valid start count one by one (ED A0 80 gives three).
// For Bmp, the pair D83D DD12 is 0x10000 + 0xF400 + 0x112 = U+1F512, hence F0 9F 94 92.
TEST_P(NameTextCase, ConvertsToSafeUtf8) {
    const Case& c = GetParam();
    EXPECT_EQ(NameTextToUtf8(c.type, c.bytes), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, NameTextCase, ::testing::Values(
    Case{"ascii", NameStringType::Utf8, "Example CA", "Example CA"},
    Case{"accents", NameStringType::Utf8, "Caf\xC3\xA9 M\xC3\xBCller", "Caf\xC3\xA9 M\xC3\xBCller"},
    Case{"four_byte", NameStringType::Utf8, "\xF0\x9F\x94\x92", "\xF0\x9F\x94\x92"},
    Case{"embedded_nul", NameStringType::Utf8, "ab\0cd"s, "ab" + kReplacement + "cd"},
    Case{"c0_controls", NameStringType::Utf8, "a\tb\nc\x1B", "a" + kReplacement + "b" + kReplacement + "c" + kReplacement},
    Case{"del_and_c1", NameStringType::Utf8, "a\x7F\xC2\x85", "a" + kReplacement + kReplacement},
    Case{"bidi_override", NameStringType::Utf8, "a\xE2\x80\xAE" "b", "a" + kReplacement + "b"},
    Case{"bidi_embedding_edges", NameStringType::Utf8, "\xE2\x80\xAA\xE2\x80\xAD", kReplacement + kReplacement},
    Case{"bidi_isolates", NameStringType::Utf8, "\xE2\x81\xA6x\xE2\x81\xA9", kReplacement + "x" + kReplacement},
    Case{"bidi_neighbours_kept", NameStringType::Utf8, "\xE2\x80\xA9\xE2\x81\xAA", "\xE2\x80\xA9\xE2\x81\xAA"},
    Case{"stray_continuation", NameStringType::Utf8, "a\x80" "b", "a" + kReplacement + "b"},
    Case{"overlong", NameStringType::Utf8, "\xC0\xAF", kReplacement + kReplacement},
    Case{"encoded_surrogate", NameStringType::Utf8, "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
    Case{"past_max", NameStringType::Utf8, "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
    Case{"truncated_sequence", NameStringType::Utf8, "a\xE2\x82", "a" + kReplacement},
    Case{"truncated_then_ascii", NameStringType::Utf8, "\xE2\x82z", kReplacement + "z"},
    Case{"bmp", NameStringType::Bmp, "\x00M\x00\xFC\x20\xAC"s, "M\xC3\xBC\xE2\x82\xAC"},
    Case{"bmp_pair", NameStringType::Bmp, "\xD8\x3D\xDD\x12", "\xF0\x9F\x94\x92"},
    Case{"bmp_lone_surrogate", NameStringType::Bmp, "\xD8\x3D\x00x"s, kReplacement + "x"},
    Case{"bmp_odd_length", NameStringType::Bmp, "\x00" "A\x00"s, "A" + kReplacement},
    Case{"bmp_nul", NameStringType::Bmp, "\x00" "A\x00\x00"s, "A" + kReplacement},
    Case{"universal", NameStringType::Universal, "\x00\x00\x00Z\x00\x01\xF5\x12"s, "Z\xF0\x9F\x94\x92"},
    Case{"universal_out_of_range", NameStringType::Universal, "\x00\x11\x00\x00"s, kReplacement},
    Case{"universal_partial", NameStringType::Universal, "\x00\x00\x00Z\x00"s, "Z" + kReplacement},
    Case{"latin1", NameStringType::Latin1, "Caf\xE9", "Caf\xC3\xA9"},
    Case{"latin1_c1", NameStringType::Latin1, "a\x85", "a" + kReplacement},
    Case{"other_as_hex", NameStringType::Other, "\x30\x01\xFF", "#3001FF"},
    Case{"empty", NameStringType::Utf8, "", ""}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST(NameText, CutsAtTheLimit) {
    EXPECT_EQ(NameTextToUtf8(NameStringType::Utf8, std::string(6000, 'A')),
              std::string(kMaxNameBytes, 'A'));
    // The limit is inclusive: a name of exactly that length keeps its full size.
    EXPECT_EQ(NameTextToUtf8(NameStringType::Latin1, std::string(kMaxNameBytes, 'B')).size(),
              kMaxNameBytes);
}

TEST(NameText, CutsAtACharacterBoundary) {
    // 4999 is not a multiple of 2 or 3: the last whole character must be dropped.
    std::string twoByte;
    // 6000 bytes in; 2499 characters fill 4998 bytes, and one more would end at 5000.
    for (int i = 0; i < 3000; ++i)
        twoByte += "\xC3\xA9";
    EXPECT_EQ(NameTextToUtf8(NameStringType::Utf8, twoByte), twoByte.substr(0, 4998));

    // The two ASCII letters shift the boundary: 2 + 1665 * 3 = 4997, and the next character would
    // end at 5000.
    std::string threeByte = "ab";
    for (int i = 0; i < 2000; ++i)
        threeByte += "\xE2\x82\xAC";
    const std::string cut = NameTextToUtf8(NameStringType::Utf8, threeByte);
    EXPECT_EQ(cut, threeByte.substr(0, 4997));

    // Replacement characters count with their three bytes as well.
    const std::string controls = NameTextToUtf8(NameStringType::Latin1, std::string(2000, '\x01'));
    // 1666 replacements take 4998 bytes; a further one would reach 5001.
    EXPECT_EQ(controls.size(), 4998u);
}

TEST(NameText, ReusesTheOutputAndReplacesItsContents) {
    // Longer than the new text, so both appending and a leftover tail would show.
    std::string out = "previous contents";
    NameTextToUtf8(NameStringType::Utf8, "new", out);
    EXPECT_EQ(out, "new");
}

} // namespace
} // namespace brackenfold
