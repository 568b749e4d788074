/*
 * Tests the update check from the inside out: finding the version text in the downloaded data,
 * deciding whether it differs from the running version, wording the notice, and the whole check
 * over a fake transport. The search is driven by a table of inputs. The last tests feed chunks,
 * failures and a cancel flag through CheckForUpdates and look only at the optional text that comes
 * back.
 */
#include "update/UpdateCheck.h"
#include "update/VersionDownload.h"

#include "fakes/FakeHttpTransport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace brackenfold {
namespace {

using test::FakeHttpTransport;
using test::HttpStep;

std::string Entry(std::string_view name, std::string_view version) {
    return "<product name=\"" + std::string(name) + "\"><version>" + std::string(version) +
           "</version></product>";
}

const std::string kHead = "<?xml version=\"1.0\"?>\n<products>";

struct SearchCase {
    // Also becomes the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string data;
    std::optional<std::string> expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchTest, FindsTheFirstVersionAfterTheMarker) {
    // The optionals are compared whole: a version element with no text must give "", which differs
    // from finding nothing (nullopt).
    EXPECT_EQ(FindPublishedVersion(GetParam().data), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    VersionData, SearchTest,
    ::testing::Values(
        SearchCase{"Running", kHead + Entry("Other", "9.9") + Entry("Brackenfold", "4.0"), "4.0"},
        SearchCase{"Newer", kHead + Entry("Brackenfold", "4.1"), "4.1"},
        SearchCase{"EightCharacters", Entry("Brackenfold", "10.0.0.1"), "10.0.0.1"},
        SearchCase{"NineCharacters", Entry("Brackenfold", "10.0.0.12"), std::nullopt},
        SearchCase{"EmptyElement", Entry("Brackenfold", ""), ""},
        SearchCase{"SpacesKept", Entry("Brackenfold", " 4.0 "), " 4.0 "},
        SearchCase{"AnyCharacters", Entry("Brackenfold", "v<4>"), "v<4>"},
        SearchCase{"MarkerInsideALongerWord",
                   Entry("BrackenfoldSuite", "7.2") + Entry("Brackenfold", "4.0"), "7.2"},
        SearchCase{"NextProductsVersion", "<product name=\"Brackenfold\"/>" + Entry("Other", "5.5"),
                   "5.5"},
        SearchCase{"MarkerAfterTheLastVersion", Entry("Other", "5.0") + "<!-- Brackenfold -->",
                   std::nullopt},
        SearchCase{"MarkerIsCaseSensitive", Entry("brackenfold", "4.1"), std::nullopt},
        SearchCase{"UpperCaseTag", "Brackenfold<VERSION>4.1</VERSION>", std::nullopt},
        SearchCase{"ClosingTagByItsStart", "Brackenfold<version>4.1</vex>", "4.1"},
        SearchCase{"ClosingTagMissing", "Brackenfold<version>4.1<\\version>", std::nullopt},
        SearchCase{"TextEndsInsideTheWindow", "Brackenfold<version>4.1</v", std::nullopt},
        SearchCase{"ZeroByteEndsTheText", std::string("Brackenfold\0<version>4.1</version>", 34),
                   std::nullopt},
        SearchCase{"ZeroByteAfterTheVersion",
                   std::string("Brackenfold<version>4.1</version>\0junk", 38), "4.1"},
        SearchCase{"ErrorPage", "<html><body><h1>404 Not Found</h1></body></html>", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateCheck, AnyTextOtherThanTheRunningVersionIsNew) {
    // The texts are compared, not ordered as numbers, so the older "3.9" and the equal-valued
    // "4.00" both count as new.
    EXPECT_FALSE(IsNewVersion("4.0"));
    for (const char* published : {"4.1", "3.9", "", " 4.0", "4.0 ", "4.00", "4"})
        EXPECT_TRUE(IsNewVersion(published)) << '"' << published << '"';
}

TEST(UpdateCheck, NoticeCarriesTheVersionText) {
    EXPECT_EQ(FormatNewVersionNotice("4.1"), "New Version 4.1 is Available, Download Now");
    EXPECT_EQ(FormatNewVersionNotice(""), "New Version  is Available, Download Now");
    // The version comes from the server, so it must be inserted as it is and not read as a format
    // string.
    EXPECT_EQ(FormatNewVersionNotice("%s%n"), "New Version %s%n is Available, Download Now");
}

std::optional<std::string> Check(FakeHttpTransport& transport, bool cancelled = false) {
    const std::atomic<bool> cancel{cancelled};
    return CheckForUpdates(transport, UpdateHost{"versions.test", 80}, cancel);
}

TEST(UpdateCheck, ReportsOnlyADifferentPublishedVersion) {
    FakeHttpTransport newer;
    newer.chunks = {kHead, Entry("Brackenfold", "3.9")};
    EXPECT_EQ(Check(newer), "3.9");

    FakeHttpTransport same;
    same.chunks = {kHead + Entry("Brackenfold", "4.0")};
    EXPECT_EQ(Check(same), std::nullopt);
}

TEST(UpdateCheck, SearchesOnlyTheBytesReceived) {
    // The version element is split over two chunks and the second one never arrives.
    FakeHttpTransport broken;
    broken.chunks = {"Brackenfold<version>4.", "1</version>"};
    broken.failAt = HttpStep::Read;
    // Calls are counted from 0, so the second read fails. What is left, "Brackenfold<version>4.",
    // has no closing tag and must give nothing, even though the fake holds the rest.
    broken.failOnCall = 1;
    EXPECT_EQ(Check(broken), std::nullopt);

    FakeHttpTransport oversized;
    // The chunk is longer than the cap by the length of the entry. Such a chunk is left unread as
    // a whole, so even the complete entry at its front is not found.
    oversized.chunks = {Entry("Brackenfold", "4.1") + std::string(kVersionDataCap, ' ')};
    EXPECT_EQ(Check(oversized), std::nullopt);
}

TEST(UpdateCheck, FailureOrCancellationGivesNothing) {
    FakeHttpTransport unreachable;
    // Both fakes here hold a newer version, so an empty result can come only from the failed send
    // or the set flag.
    unreachable.chunks = {Entry("Brackenfold", "4.1")};
    unreachable.failAt = HttpStep::Send;
    EXPECT_EQ(Check(unreachable), std::nullopt);

    FakeHttpTransport cancelled;
    cancelled.chunks = {Entry("Brackenfold", "4.1")};
    EXPECT_EQ(Check(cancelled, /*cancelled=*/true), std::nullopt);
}

} // namespace
} // namespace brackenfold
