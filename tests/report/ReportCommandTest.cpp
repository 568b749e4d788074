/*
 * Runs the report command against fake certificate stores and checks the file it writes, its exit
 * status and its two output streams. The expected bytes come from calling the report writers
 * directly on the same rows, so command and window must agree byte for byte. The fixture pins the
 * clock and sets up three certificates; tests change the stores or options before calling Run,
 * which empties both streams first. The statuses seen are 0 for success, 1 for a failed write and
 * 3 when something needs attention.
 */
#include "ReportTestSupport.h"

#include "cli/ReportCommand.h"
#include "fakes/FakeStoreServices.h"
#include "report/ReportWriters.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace brackenfold {
namespace {

using test::FakeStoreServices;
using test::MakeFakeCertificate;

constexpr FileTime kNow = 133'500'000'000'000'000; // 2024
// A year of exactly 365 days, which the day limits in the tests below count on. The LL keeps the
// product in 64 bits.
const FileTime kYear = 365LL * 86400 * kTicksPerSecond;

class ReportCommand : public ::testing::Test {
protected:
    ReportCommand() {
        // Against kNow the root has 365 days left, "Old & Gone" expired 365 days ago and "x" has
        // 730 days left. The names contain '<' and '&', so the byte comparison covers escaping
        // too.
        services.stores["ROOT"] = {
            MakeFakeCertificate("Root <One>", "Root <One>", kNow - kYear, kNow + kYear, 1)};
        services.stores["CA"] = {
            MakeFakeCertificate("Old & Gone", "Root <One>", kNow - 3 * kYear, kNow - kYear, 2),
            MakeFakeCertificate("x", "Root <One>", kNow - kYear, kNow + 2 * kYear, 3)};
        // A fixed clock keeps the result the same whatever day the test runs.
        options.clock = [] { return kNow; };
        options.bannerFolder = (dir / "banner").string();
    }

    int Run(const std::string& path, std::optional<std::string> format = std::nullopt) {
        out.str({});
        err.str({});
        return RunReportCommand(services, path, std::move(format), out, err, options);
    }

    // What the window's writer gives for the same rows in scan order.
    std::string WindowBytes(ReportWriter writer) {
        // The CA rows come first although the constructor fills ROOT first, because the bytes
        // depend on row order. The last field is true only for the row whose expiry date has
        // passed.
        const auto list = test::MakeList({
            {"CA Certificates", "Old & Gone", "Root <One>", FormatCertDate(kNow - 3 * kYear),
             FormatCertDate(kNow - kYear), true},
            {"CA Certificates", "x", "Root <One>", FormatCertDate(kNow - kYear),
             FormatCertDate(kNow + 2 * kYear)},
            {"Root Certificates", "Root <One>", "Root <One>", FormatCertDate(kNow - kYear),
             FormatCertDate(kNow + kYear)},
        });
        test::RecordingErrorSink sink;
        ReportContext context(sink);
        // The same folder as the command gets, so that the banner cannot make the two outputs
        // differ.
        context.banner.folder = options.bannerFolder;
        const auto path = (dir / "window.out").string();
        EXPECT_EQ(writer(list, path, context), 1);
        return test::ReadFile(path);
    }

    test::TempDir dir;
    FakeStoreServices services;
    ReportCommandOptions options;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ReportCommand, WritesTheWindowsBytesInTheFormatAskedForOrNamedByTheExtension) {
    struct Case {
        const char* name;
        std::optional<std::string> format;
        ReportWriter writer;
    };
    // A format that is given wins over the extension, the extension counts in upper case too
    // (a.TXT), and a missing or unknown one gives HTML. a.html and a.csv come up twice with
    // different formats, so the later run must replace the earlier file.
    const std::vector<Case> cases{
        {"a.html", std::nullopt, ExportResultToFile},
        {"a.TXT", std::nullopt, ExportResultToTextFile},
        {"a.xml", std::nullopt, ExportResultToXMLFile},
        {"a.csv", std::nullopt, ExportResultToCSVFile},
        {"no-extension", std::nullopt, ExportResultToFile},
        {"a.pdf", std::nullopt, ExportResultToFile},
        {"a.csv", "xml", ExportResultToXMLFile},
        {"a.html", "txt", ExportResultToTextFile},
    };
    for (const Case& c : cases) {
        const auto path = (dir / c.name).string();
        ASSERT_EQ(Run(path, c.format), 0) << c.name << err.str();
        EXPECT_EQ(out.str(), path + "\n");
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(test::ReadFile(path), WindowBytes(c.writer)) << c.name;
    }
}

TEST_F(ReportCommand, AnEmptyScanStillWritesTheReport) {
    services.stores.clear();
    const auto path = (dir / "empty.csv").string();
    ASSERT_EQ(Run(path), 0);
    // With no certificates the header line stands alone, and the run still counts as a success.
    EXPECT_EQ(test::ReadFile(path),
              "Cert Store Name,Cert Subject Name,Cert Issuer Name,Issue Date,Expiry Date\r\n");
}

TEST_F(ReportCommand, AReportThatCannotBeWrittenExitsOneWithTheReason) {
    // The folder "missing" is never created, so opening the file fails and the command has to pass
    // on the system's reason.
    const auto path = (dir / "missing" / "r.xml").string();
    EXPECT_EQ(Run(path), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find(path), std::string::npos);
    EXPECT_NE(err.str().find("No such file or directory"), std::string::npos) << err.str();
}

// --expiring-within writes only what needs attention, and says so in the exit status.
TEST_F(ReportCommand, ExpiringWithinWritesWhatNeedsAttentionAndExitsThree) {
    // Within 30 days only the expired certificate counts; the others have 365 and 730 days left.
    options.expiringWithinDays = 30;
    const auto path = (dir / "soon.csv").string();
    EXPECT_EQ(Run(path), 3);
    const std::string written = test::ReadFile(path);
    EXPECT_NE(written.find("Old & Gone"), std::string::npos);
    // Looks for the root's subject followed by its issuer. The issuer alone would not do, since it
    // also stands in the row of "Old & Gone".
    EXPECT_EQ(written.find("Root <One>\",\"Root"), std::string::npos);
    // 400 days take in the root's 365 but not the 730 of "x".
    options.expiringWithinDays = 400; // the root expires within a year
    EXPECT_EQ(Run(path), 3);
    EXPECT_NE(test::ReadFile(path).find("\"Root <One>\""), std::string::npos);
    // "Old & Gone" is the first CA entry. Without it nothing falls within 30 days, so the status
    // drops to 0 and the file is written again without that name.
    services.stores["CA"].erase(services.stores["CA"].begin());
    options.expiringWithinDays = 30;
    EXPECT_EQ(Run(path), 0);
    EXPECT_EQ(test::ReadFile(path).find("Old & Gone"), std::string::npos);
}

} // namespace
} // namespace brackenfold
