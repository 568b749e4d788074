// The search field's rule: every word typed within one searched cell of a row, letter case
// folded for ASCII and the common two-byte letters.
#include "controls/RowFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

// Columns 0 to 2 are searched, column 3 is not (a hidden column), column 4 is again: two
// runs of neighbouring columns.
const std::array<int, 4> kSearched{0, 1, 2, 4};

struct MatchCase {
    const char* text;
    std::vector<std::string> cells;
    bool matches;
};

TEST(RowFilterTest, EveryWordWithinOneSearchedCellWithoutRegardToCase) {
    const std::string longCell = "a text of some length, well past one block: Tail";
    const std::vector<std::string> root = {"Root Certificates", "Alpha Root CA", "01/15/2020",
                                           "secret", "Zeta"};
    const MatchCase cases[] = {
        {"root", root, true},
        {"ALPHA \t root", root, true}, // in any order, in one cell or in two
        {"certificates zeta", root, true},
        {"root beta", root, false}, // one word missing is enough
        {"ca", root, true},         // at a cell's end
        {"01/15", root, true},
        {"rootcert", {"Root", "Cert", "", "", ""}, false}, // not across two cells
        {"tcer", {"Root", "Cert", "", "", ""}, false},
        {"secret", root, false}, // the column not searched
        {"x", {"", "", "", "x", ""}, false},
        {"x", {"", "", "", "", "x"}, true}, // the run after it is
        {"tail", {"", longCell, "", "", ""}, true},
        {"tails", {"", longCell, "", "", ""}, false},
        {"alpha", {"al", "alph", "xalpha", "", ""}, true}, // starts seen in earlier cells
        {"ab", {"Ab"}, true},                              // a row with fewer cells than columns
        {"ab", {}, false},
        {"\xC3\xA4", {"\xC3\x84pfel"}, true},     // ä finds Ä
        {"\xC3\x84PFEL", {"\xC3\xA4pfel"}, true}, // ÄPFEL finds äpfel
        {"\xC3\x97", {"\xC3\xB7"}, false},        // × is no capital of ÷
        {"\xC5\x82\xC3\xB3\x64\xC5\xBA", {"\xC5\x81\xC3\x93\x44\xC5\xB9"}, true}, // łódź, ŁÓDŹ
        {"\xC5\x80", {"\xC4\xBF"}, true},            // ŀ finds Ŀ: another first byte
        {"\xC3\xBF", {"\xC5\xB8"}, true},            // ÿ finds Ÿ
        {"\xCF\x89", {"\xCE\xA9"}, true},            // ω finds Ω
        {"\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x83", // σοφοσ finds ΣΟΦΟΣ and σοφος
         {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3"},
         true},
        {"\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x83",
         {"\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x82"},
         true},
        {"\xD1\x81\xD0\xB5\xD1\x80\xD1\x82", {"\xD0\xA1\xD0\x95\xD0\xA0\xD0\xA2"}, true}, // серт
        {"\xD1\x91", {"\xD0\x81"}, true},                                             // ё finds Ё
        {"\xE6\x97\xA5\xE6\x9C\xAC", {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}, true}, // 日本
        {"i", {"\xC4\xB0"}, false}, // İ folds to a longer text, and is left alone
    };
    for (const MatchCase& c : cases) {
        ListRowStore rows;
        std::vector<std::string_view> cells(c.cells.begin(), c.cells.end());
        rows.AppendItem(cells, 0, 0);
        // Bytes after the row, which a search must not take for the row's own.
        const std::string_view after[] = {"rootcert tails x ab"};
        rows.AppendItem(after, 0, 1);
        EXPECT_EQ(RowFilter(c.text).Matches(rows.Cells(0), kSearched), c.matches) << c.text;
    }
}

// Rows and words of letters whose folds cross first bytes, in cells long and short: the
// search finds what folding each cell whole and looking for each word in it finds.
TEST(RowFilterTest, FindsWhatASearchOfTheFoldedCellsFinds) {
    const char* const letters[] = {"a",        "A",        "\xC3\xA4",     "\xC3\x84", "\xC5\xB8",
                                   "\xC3\xBF", "\xC4\xBF", "\xC5\x80",     "\xD0\xA1", "\xD1\x81",
                                   "\xCE\xA3", "\xCF\x82", "\xE6\x97\xA5", "b",        " "};
    std::mt19937 random(7);
    const auto text = [&](std::size_t most) {
        std::string t;
        for (std::size_t n = random() % (most + 1); n > 0; --n)
            t += letters[random() % std::size(letters)];
        return t;
    };
    int matched = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> cells;
        for (int column = 0; column < 5; ++column)
            cells.push_back(text(round % 2 == 0 ? 6 : 30));
        const std::string query = text(4);
        bool expected = true;
        const RowFilter filter(query);
        for (std::size_t at = 0; at < query.size();) {
            const std::size_t start = query.find_first_not_of(' ', at);
            if (start == std::string::npos)
                break;
            const std::size_t end = std::min(query.find(' ', start), query.size());
            const std::string word = FoldForFilter(query.substr(start, end - start));
            expected = expected && std::any_of(kSearched.begin(), kSearched.end(), [&](int c) {
                           return FoldForFilter(cells[static_cast<std::size_t>(c)]).find(word) !=
                                  std::string::npos;
                       });
            at = end;
        }
        ListRowStore rows;
        const std::vector<std::string_view> views(cells.begin(), cells.end());
        rows.AppendItem(views, 0, 0);
        ASSERT_EQ(filter.Matches(rows.Cells(0), kSearched), expected)
            << "query '" << query << "' row '" << cells[0] << "|" << cells[1] << "|" << cells[2]
            << "|" << cells[3] << "|" << cells[4] << "'";
        matched += expected && !filter.IsEmpty() ? 1 : 0;
    }
    EXPECT_GT(matched, 300); // the rounds are not all misses
}

TEST(RowFilterTest, WhiteSpaceAloneFiltersNothing) {
    for (const char* text : {"", " ", " \t\r\n "})
        EXPECT_TRUE(RowFilter(text).IsEmpty()) << '"' << text << '"';
    EXPECT_FALSE(RowFilter(" a ").IsEmpty());
}

TEST(RowFilterTest, NarrowsWhenEveryOldWordLiesWithinANewOne) {
    struct Case {
        const char* before;
        const char* after;
        bool narrows;
    };
    const Case cases[] = {
        {"roo", "root", true},
        {"root", "roo", false},
        {"root", "root ca", true},
        {"root ca", "root", false},
        {"ca root", "roots CAs", true},
        {"oo", "root", true},
        {"root", "ca", false},
        {"", "x", true},
        {"x", "", false},
        {"\xC3\x84", "b\xC3\xA4r", true}, // Ä, bär
        {"\xA4", "\xC3\xA4", false},      // a byte inside a character is no start
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowFilter(c.after).Narrows(RowFilter(c.before)), c.narrows)
            << c.before << " -> " << c.after;
}

} // namespace
} // namespace brackenfold
