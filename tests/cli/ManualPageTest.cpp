// The manual page documents every option and every value that --help names.
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace brackenfold {
namespace {

// The page as a reader sees its words: roff writes a hyphen as "\-" and changes font with
// "\fB" and the like.
std::string PageText() {
    std::ifstream in(BRACKENFOLD_MANUAL_PAGE);
    std::string roff((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    roff = std::regex_replace(roff, std::regex(R"(\\f[BIRP])"), "");
    return std::regex_replace(roff, std::regex(R"(\\-)"), "-");
}

// Options ("--list") and the values of an option ("tsv|json" gives tsv and json).
std::set<std::string> WordsOfUsage() {
    std::set<std::string> words;
    const std::string usage = kUsage;
    const std::regex word(R"(--[a-z-]+|[a-z]+(?=\|)|(?:\|)([a-z]+))");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), word);
         it != std::sregex_iterator(); ++it) {
        words.insert((*it)[1].matched ? (*it)[1].str() : it->str());
    }
    return words;
}

TEST(ManualPage, NamesEveryOptionAndValueOfTheUsage) {
    const std::string page = PageText();
    ASSERT_FALSE(page.empty()) << BRACKENFOLD_MANUAL_PAGE;
    const std::set<std::string> words = WordsOfUsage();
    for (const char* expected : {"--list", "--check-update", "--version-host", "json", "csv"})
        EXPECT_TRUE(words.count(expected)) << expected;
    for (const std::string& word : words) {
        const bool option = word.starts_with("--");
        // An option is described under a heading of its own; a value appears as a word.
        const std::regex described(option ? "\\n\\.(?:B|BI|BR) " + word + "\\b"
                                          : "\\b" + word + "\\b");
        EXPECT_TRUE(std::regex_search(page, described)) << word;
    }
}

} // namespace
} // namespace brackenfold
