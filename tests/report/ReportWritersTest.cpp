/*
 * Runs the four report writers on small lists and checks the files they leave. A test builds a
 * list, may sort, filter or alter it, and passes it to the fixture's Write, which calls the
 * writer, expects success and returns the bytes. Golden files fix the whole layout of each format;
 * the other tests look at one rule each: order, filter, row shading, length limits, quoting and
 * escaping. The banner folder lies in the fixture's temporary folder, so the address expected in a
 * page is worked out anew for each test.
 */
#include "ReportTestSupport.h"

#include "certstore/CertificateRow.h"
#include "report/BannerFile.h"
#include "report/ReportText.h"
#include "report/ReportWriters.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

namespace brackenfold {
namespace {

using test::MakeList;
using test::ReadFile;
using test::RowSpec;

// Ties a writer to its file names. The golden prefix and the extension are separate because they
// differ for plain text, "text" against "txt".
struct Format {
    const char* name; // prefix of the golden files
    const char* extension;
    ReportWriter writer;
};

constexpr std::array<Format, 4> kFormats{{
    {"html", "html", ExportResultToFile},
    {"text", "txt", ExportResultToTextFile},
    {"xml", "xml", ExportResultToXMLFile},
    {"csv", "csv", ExportResultToCSVFile},
}};

// The name must be one of those in the table: the result of the search is dereferenced without a
// test for the end.
const Format& FormatNamed(std::string_view name) {
    return *std::find_if(kFormats.begin(), kFormats.end(),
                         [&](const Format& f) { return f.name == name; });
}

class ReportWriters : public ::testing::Test {
protected:
    ReportWriters() { context.banner.folder = BannerFolder(); }

    std::string BannerFolder() const { return (dir / "banner").string(); }
    // Built with the same two functions from the folder the context was given, so that the golden
    // page and the written page name the same file.
    std::string BannerUrlPath() const { return FileUrlPath(BannerFilePath(BannerFolder())); }

    std::string PathFor(const Format& format, const std::string& stem) const {
        return (dir / (stem + "." + format.extension)).string();
    }

    // Writes the list, expecting success, and returns the file's bytes.
    std::string Write(const Format& format, const EnhancedListModel& list,
                      const std::string& stem = "report") {
        const std::string path = PathFor(format, stem);
        // A writer returns 1 on success. EXPECT is used because the ASSERT macros return without a
        // value and so cannot stand in a function that returns a string.
        EXPECT_EQ(format.writer(list, path, context), 1) << format.name;
        EXPECT_TRUE(sink.failures.empty()) << format.name;
        return ReadFile(path);
    }

    test::TempDir dir;
    test::RecordingErrorSink sink;
    ReportContext context{sink};
};

TEST_F(ReportWriters, EveryFormatMatchesItsGoldenFileByteForByte) {
    // With no rows, only the fixed parts of a report remain, so a difference here lies in the
    // heading or the ending and not in a row.
    const auto empty = MakeList({});
    const auto three = MakeList(test::ThreeRows());
    for (const Format& format : kFormats) {
        const std::string suffix = std::string(".") + format.extension;
        EXPECT_EQ(Write(format, empty),
                  test::ReadGolden(std::string(format.name) + "_empty" + suffix, BannerUrlPath()))
            << format.name;
        // Goes to the same path as the empty report just before, so this also shows that a writer
        // replaces an older file completely: leftover bytes would break the match.
        EXPECT_EQ(
            Write(format, three),
            test::ReadGolden(std::string(format.name) + "_three_rows" + suffix, BannerUrlPath()))
            << format.name;
    }
}

TEST_F(ReportWriters, EveryFormatFollowsTheDisplayOrderAfterASort) {
    auto list = MakeList(test::ThreeRows());
    // Each entry names the row shown at that position: row 2 comes first, so Gamma leads and
    // Alpha, added first, comes last.
    const std::array<int, 3> reversed{2, 1, 0};
    list.Rows().ApplyOrder(reversed);
    for (const Format& format : kFormats) {
        const std::string text = Write(format, list);
        const auto gamma = text.find("Gamma Signing");
        const auto expired = text.find("Expired Example");
        const auto alpha = text.find("Alpha Root CA");
        EXPECT_LT(gamma, expired) << format.name;
        EXPECT_LT(expired, alpha) << format.name;
    }
    // Number and shading follow the position on display: the row added last is now number 1 and
    // has the first shade.
    EXPECT_NE(Write(FormatNamed("html"), list)
                  .find("<tr class=\"firstrow\"><td>1</td><td>Untrusted Certificates</td>"),
              std::string::npos);
}

// Turns a page into one entry for each row, its class and its number, such as "firstrow 1". Tests
// can then compare the shading and numbering of the whole table without the cell texts.
std::vector<std::string> RowClasses(const std::string& html) {
    static const std::regex kRowStart("<tr class=\"([a-z]+)\"><td>([0-9]+)</td>");
    std::vector<std::string> classes;
    for (std::sregex_iterator it(html.begin(), html.end(), kRowStart), end; it != end; ++it)
        classes.push_back((*it)[1].str() + " " + (*it)[2].str());
    return classes;
}

TEST_F(ReportWriters, HtmlHighlightsOnlyTextColour255AndAlternatesByDisplayPosition) {
    auto list = MakeList({{"CA Certificates", "a", "i", "01/01/2020", "01/01/2030"},
                          {"CA Certificates", "b", "i", "01/01/2020", "01/01/2030"},
                          {"CA Certificates", "c", "i", "01/01/2020", "01/01/2030", true},
                          {"CA Certificates", "d", "i", "01/01/2020", "01/01/2030"},
                          {"CA Certificates", "e", "i", "01/01/2020", "01/01/2030"}});
    list.Rows().SetItemText(0, COL_TEXT_COLOR, "");    // no colour: read as -1
    list.Rows().SetItemText(3, COL_TEXT_COLOR, "254"); // reddish, but not the mark
    // The highlighted row still takes up a position: row 3 is marked, and row 4 gets the second
    // shade as an even row would anyway. Counting only the unmarked rows would give row 4 the
    // first shade instead.
    EXPECT_EQ(RowClasses(Write(FormatNamed("html"), list)),
              (std::vector<std::string>{"firstrow 1", "secondrow 2", "hiddenrow 3", "secondrow 4",
                                        "firstrow 5"}));
}

// A report holds what the list shows: with a filter, the shown rows in their order, the
// page numbering and shading them as it does a list of only those rows.
TEST_F(ReportWriters, WriteOnlyTheRowsTheFilterShows) {
    auto list = MakeList({{"CA Certificates", "a root", "i", "01/01/2020", "01/01/2030"},
                          {"CA Certificates", "b", "i", "01/01/2020", "01/01/2030"},
                          {"CA Certificates", "c root", "i", "01/01/2020", "01/01/2030"},
                          {"CA Certificates", "d ROOT", "i", "01/01/2020", "01/01/2030"}});
    // Reversed, the rows stand as d, c, b, a. The filter then drops only b, since it ignores case
    // and so finds "d ROOT" too.
    list.Rows().ApplyOrder(std::array<int, 4>{3, 2, 1, 0});
    list.SetFilter("root");
    EXPECT_EQ(Write(FormatNamed("csv"), list),
              "Cert Store Name,Cert Subject Name,Cert Issuer Name,Issue Date,Expiry Date\r\n"
              "CA Certificates,\"d ROOT\",\"i\",01/01/2020,01/01/2030\r\n"
              "CA Certificates,\"c root\",\"i\",01/01/2020,01/01/2030\r\n"
              "CA Certificates,\"a root\",\"i\",01/01/2020,01/01/2030\r\n");
    // The hidden row leaves no gap: "a root" stands fourth in the sorted list but is number 3
    // here, with the first shade.
    EXPECT_EQ(RowClasses(Write(FormatNamed("html"), list)),
              (std::vector<std::string>{"firstrow 1", "secondrow 2", "firstrow 3"}));
}

TEST_F(ReportWriters, HtmlPageIsOneLineWhateverItHolds) {
    const std::string page = Write(FormatNamed("html"), MakeList(test::ThreeRows()));
    // Neither a carriage return nor a line feed may occur, in the fixed parts or in the rows.
    EXPECT_EQ(page.find_first_of("\r\n"), std::string::npos);
}

TEST_F(ReportWriters, LongTextsAreCutAtTheLastWholeCharacterWithinEachLimit) {
    struct Case {
        const char* format;
        std::size_t limit; // 0: never cut
    };
    // The limits are odd on purpose. Characters of two bytes cannot fill them exactly, so a cut
    // that only counts bytes would leave half a character.
    const std::array<Case, 4> cases{{{"html", 999}, {"xml", 9999}, {"text", 9999}, {"csv", 0}}};
    const std::size_t longest = 12000;
    std::string twoByte;
    while (twoByte.size() < longest)
        twoByte += "\xC3\xA9"; // é
    const auto list = MakeList(
        {{"CA Certificates", std::string(longest, 'a'), twoByte, "01/01/2020", "01/01/2030"}});
    for (const Case& c : cases) {
        const std::string text = Write(FormatNamed(c.format), list);
        const std::size_t keptAscii = c.limit == 0 ? longest : c.limit;
        // Whole division drops the odd byte: 999 / 2 * 2 is 998, which is 499 characters, and 9999
        // gives 9998.
        const std::size_t keptTwoByte = c.limit == 0 ? longest : c.limit / 2 * 2;
        EXPECT_NE(text.find(std::string(keptAscii, 'a')), std::string::npos) << c.format;
        // The kept run must be there and one letter more must not, which pins the cut to the exact
        // byte.
        EXPECT_EQ(text.find(std::string(keptAscii + 1, 'a')), std::string::npos) << c.format;
        const auto run = text.find(twoByte.substr(0, keptTwoByte));
        ASSERT_NE(run, std::string::npos) << c.format;
        // The run ends where the character after it would start: no half character.
        EXPECT_NE(text.substr(run + keptTwoByte, 1), "\xC3") << c.format;
        // The second byte of "é" right after the run would mean that the run was found inside a
        // longer one or that the cut fell wrong.
        EXPECT_NE(text.substr(run + keptTwoByte, 1), "\xA9") << c.format;
    }
}

TEST_F(ReportWriters, CsvQuotesEveryNonEmptyNameAndDoublesItsQuotes) {
    struct Case {
        std::string subject;
        std::string field;
    };
    // White space at the ends goes first, then the rest is quoted, so " \t " is left empty and
    // gets no quotes. Inner quotes are doubled: say "hi" becomes "say ""hi""". A comma needs
    // nothing beyond the quotes around the field.
    const std::vector<Case> cases{
        {"", ""},
        {" \t ", ""},
        {"x", "\"x\""},
        {"ab", "\"ab\""},
        {"  padded name\t", "\"padded name\""},
        {"Acme, Inc.", "\"Acme, Inc.\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"unknown", "\"unknown\""},
    };
    std::vector<RowSpec> rows;
    for (const Case& c : cases)
        rows.push_back({"CA Certificates", c.subject, "Issuer", " 01/01/2020", "01/01/2030 "});
    const std::string text = Write(FormatNamed("csv"), MakeList(rows));
    std::string expected = "Cert Store Name,Cert Subject Name,Cert Issuer Name,Issue Date,"
                           "Expiry Date\r\n";
    for (const Case& c : cases)
        expected += "CA Certificates," + c.field + ",\"Issuer\",01/01/2020,01/01/2030\r\n";
    EXPECT_EQ(text, expected);
}

// Rows are judged plain or not as a whole; a special character must be escaped in whichever
// cell it stands, in short rows and long ones.
TEST_F(ReportWriters, EscapeASpecialCharacterInAnyCellOfARow) {
    // Holds "<" for the two markup formats and a double quote, which matters to all three formats
    // tested here.
    const std::string special = "a<b\"c";
    for (const std::string filler : {"x", "a plain text of some length"}) {
        for (int column = 0; column < kVisibleCertColumns; ++column) {
            std::array<std::string, kVisibleCertColumns> cells;
            cells.fill(filler);
            cells[static_cast<std::size_t>(column)] = special;
            const RowSpec row{cells[0], cells[1], cells[2], cells[3], cells[4]};
            // The second row is plain throughout, so a single file holds a row that needs escaping
            // and one that does not.
            const auto list = MakeList({row, {filler, filler, filler, filler, filler}});
            // In CSV only the subject and the issuer are quoted, giving "a<b""c". The store name
            // and the dates go out as they stand, with their quote neither doubled nor enclosed.
            const bool quoted = column == COL_SUBJECT || column == COL_ISSUER;
            EXPECT_NE(Write(FormatNamed("html"), list).find("<td>a&lt;b&quot;c</td>"),
                      std::string::npos)
                << column << filler;
            EXPECT_NE(Write(FormatNamed("xml"), list).find(">a&lt;b&quot;c</"), std::string::npos)
                << column << filler;
            const std::string field = quoted ? "\"a<b\"\"c\"" : special;
            EXPECT_NE(Write(FormatNamed("csv"), list).find(field), std::string::npos)
                << column << filler;
        }
    }
}

} // namespace
} // namespace brackenfold
