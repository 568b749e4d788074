/*
 * Checks how arguments become an action with options, and what the list command then prints and
 * returns. Parsing gives either a command line or an error text. The list command runs against
 * fake stores, with separate streams for output and errors, and mostly with a fixed time so that
 * validity states do not depend on the day of the run. Its status is 0 unless a limit in days is
 * given and some certificate falls within it, which gives 3.
 */
#include "cli/CommandLine.h"
#include "cli/ListCommand.h"

#include "fakes/FakeStoreServices.h"

#include <gtest/gtest.h>

#include <sstream>

namespace brackenfold {
namespace {

using Action = CommandLine::Action;

// No arguments at all mean the window. Options may stand before the action they belong to, so the
// parser cannot judge them until it has seen all arguments.
TEST(ParseCommandLine, AcceptsEachCommandWithItsOptions) {
    struct Case {
        std::vector<std::string> args;
        Action action;
    } cases[] = {
        {{}, Action::Window},
        {{"--help"}, Action::Help},
        {{"--version"}, Action::Version},
        {{"--list"}, Action::List},
        {{"--report", "out.html"}, Action::Report},
        {{"--report", "out", "--format", "csv"}, Action::Report},
        {{"--format", "xml", "--report", "out"}, Action::Report},
        {{"--check-update"}, Action::CheckUpdate},
        {{"--check-update", "--version-host", "127.0.0.1:8080"}, Action::CheckUpdate},
        {{"--list", "--expiring-within", "30"}, Action::List},
        {{"--expiring-within", "0", "--report", "r.csv"}, Action::Report},
    };
    for (const auto& c : cases) {
        const ParseResult result = ParseCommandLine(c.args);
        // Fatal because the next line dereferences the result; the parser's own error text is
        // printed with the failure.
        ASSERT_TRUE(result.commandLine) << result.error;
        EXPECT_EQ(result.commandLine->action, c.action);
    }
    // The arguments come already split, so a space inside a path needs no quoting and must
    // survive.
    const auto report = ParseCommandLine({"--report", "a b.txt", "--format", "txt"});
    EXPECT_EQ(report.commandLine->reportPath, "a b.txt");
    EXPECT_EQ(report.commandLine->reportFormat, "txt");
    // A leading zero does not make the number octal: 036500 is read as 36500, which is also the
    // largest value accepted, as 36501 is refused further down.
    EXPECT_EQ(
        ParseCommandLine({"--list", "--expiring-within", "036500"}).commandLine->expiringWithinDays,
        36500);
}

// --format takes the list's formats with --list and the report's with --report, wherever
// it stands.
TEST(ParseCommandLine, FormatDependsOnTheAction) {
    struct Case {
        std::vector<std::string> args;
        std::optional<ListFormat> listFormat; // nullopt: a usage error
        std::string error;
    };
    // Without --format a list is tab-separated. Names are matched with their case, so JSON in
    // capitals is refused. A format with no action is an error too, although no arguments at all
    // are fine.
    const Case cases[] = {
        {{"--list"}, ListFormat::Tsv, ""},
        {{"--list", "--format", "tsv"}, ListFormat::Tsv, ""},
        {{"--list", "--format", "json"}, ListFormat::Json, ""},
        {{"--format", "json", "--expiring-within", "7", "--list"}, ListFormat::Json, ""},
        {{"--list", "--format", "csv"}, std::nullopt, "--format with --list takes tsv or json"},
        {{"--list", "--format", "JSON"}, std::nullopt, "--format with --list takes tsv or json"},
        {{"--report", "r", "--format", "json"},
         std::nullopt,
         "--format with --report takes html, txt, xml or csv"},
        {{"--check-update", "--format", "json"},
         std::nullopt,
         "--format goes with --list or --report"},
        {{"--format", "tsv"}, std::nullopt, "--format goes with --list or --report"},
    };
    for (const Case& c : cases) {
        const ParseResult result = ParseCommandLine(c.args);
        SCOPED_TRACE(c.args.back());
        // The error is compared before the fatal check below, so a wrong outcome still shows its
        // message. It must be empty on success.
        EXPECT_EQ(result.error, c.error);
        ASSERT_EQ(result.commandLine.has_value(), c.listFormat.has_value());
        if (c.listFormat) {
            EXPECT_EQ(result.commandLine->listFormat, *c.listFormat);
            // A list's format must not leak into the report's field, which stays unset.
            EXPECT_FALSE(result.commandLine->reportFormat);
        }
    }
    EXPECT_EQ(ParseCommandLine({"--format", "csv", "--report", "r"}).commandLine->reportFormat,
              "csv");
}

TEST(ParseCommandLine, RejectsUsageErrors) {
    // Each entry needs at least one argument, as the failure message prints the first. The day
    // counts cover a negative number, one past the limit, one too large for a 32-bit int and one
    // with a trailing letter.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"list"},
        {"--report"},
        {"--report", "x", "--format"},
        {"--report", "x", "--format", "pdf"},
        {"--list", "--report", "x"},
        {"--list", "--format", "csv"},
        {"--list", "--format"},
        {"--report", "x", "--format", "tsv"},
        {"--list", "--version-host", "h"},
        {"--check-update", "--version-host"},
        {"--list", "--expiring-within"},
        {"--list", "--expiring-within", "-1"},
        {"--list", "--expiring-within", "36501"},
        {"--list", "--expiring-within", "99999999999"},
        {"--list", "--expiring-within", "3d"},
        {"--check-update", "--expiring-within", "3"},
        {"--expiring-within", "3"},
    };
    for (const auto& args : cases) {
        const ParseResult result = ParseCommandLine(args);
        EXPECT_FALSE(result.commandLine) << args[0];
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(ListCommand, PrintsOneTabSeparatedLinePerCertificate) {
    const FileTime now = FileTimeFromCivil(2024, 6, 1, 0, 0, 0);
    const FileTime from = FileTimeFromCivil(2020, 1, 15, 0, 0, 0);
    const FileTime to = FileTimeFromCivil(2030, 1, 14, 0, 0, 0);
    test::FakeStoreServices services;
    // A tab or line break inside a name would split the row, so each is expected as a space. This
    // store is filled first but printed last: the output does not follow the order of filling.
    services.stores["ROOT"] = {test::MakeFakeCertificate("Tab\there", "Line\nbreak", from, to, 1)};
    // Against the fixed time in June 2024 the first ended in 2021 and the second begins in 2025,
    // one for each state other than valid.
    services.stores["CA"] = {
        test::MakeFakeCertificate("Old", "Root", from, FileTimeFromCivil(2021, 1, 1, 0, 0, 0), 2),
        test::MakeFakeCertificate("Future", "Root", FileTimeFromCivil(2025, 1, 1, 0, 0, 0), to, 3)};
    std::ostringstream out, err;
    EXPECT_EQ(RunListCommand(services, out, err, now), 0);
    EXPECT_EQ(out.str(),
              "CA Certificates\tOld\tRoot\t01/15/2020\t01/01/2021\texpired\n"
              "CA Certificates\tFuture\tRoot\t01/01/2025\t01/14/2030\tnot-yet-valid\n"
              "Root Certificates\tTab here\tLine break\t01/15/2020\t01/14/2030\tvalid\n");
    EXPECT_EQ(err.str(), "");
}

TEST(ListCommand, SaysSoWhenThereIsNoCertificate) {
    test::FakeStoreServices services;
    std::ostringstream out, err;
    // An empty list is no failure. The notice goes to the error stream, so a program reading the
    // output gets nothing instead of a stray line.
    EXPECT_EQ(RunListCommand(services, out, err), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "Could not find any SSL Certificate in your local System Store\n");
}

// A monitoring check: what needs attention within the days, and exit 3 when anything does.
TEST(ListCommand, ExpiringWithinKeepsWhatNeedsAttentionAndExitsThree) {
    const FileTime now = FileTimeFromCivil(2024, 6, 1, 0, 0, 0);
    const FileTime day = 86'400 * kTicksPerSecond;
    test::FakeStoreServices services;
    // The last two end one day apart, to pin the limit down to the day.
    services.stores["CA"] = {
        test::MakeFakeCertificate("Expired", "R", now - 90 * day, now - day, 1),
        test::MakeFakeCertificate("Future", "R", now + day, now + 90 * day, 2),
        test::MakeFakeCertificate("In 30 days", "R", now - day, now + 30 * day, 3),
        test::MakeFakeCertificate("In 31 days", "R", now - day, now + 31 * day, 4)};
    struct Case {
        std::optional<int> days;
        std::vector<std::string> subjects;
        int status;
    };
    // The limit is inclusive: an end exactly 30 days ahead is kept for 30, one at 31 days is not.
    // Certificates expired or not yet valid are kept even for 0. Without a limit everything is
    // listed and the status is 0, despite the expired one.
    const Case cases[] = {
        {std::nullopt, {"Expired", "Future", "In 30 days", "In 31 days"}, 0},
        {30, {"Expired", "Future", "In 30 days"}, 3},
        {31, {"Expired", "Future", "In 30 days", "In 31 days"}, 3},
        {0, {"Expired", "Future"}, 3},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunListCommand(services, out, err, now, c.days), c.status);
        std::vector<std::string> subjects;
        std::istringstream lines(out.str());
        // Cuts out the second column, the subject. In "CA Certificates\tOld\t" the tabs are at 15
        // and 19, so it takes 19 - 15 - 1 = 3 characters from position 16.
        for (std::string line; std::getline(lines, line);)
            subjects.push_back(line.substr(
                line.find('\t') + 1, line.find('\t', line.find('\t') + 1) - line.find('\t') - 1));
        EXPECT_EQ(subjects, c.subjects) << c.days.value_or(-1);
    }
    // Leaves just the certificate that ends in 31 days, outside the limit of 30. Unlike an empty
    // store, an empty result of the filter prints no notice.
    services.stores["CA"].erase(services.stores["CA"].begin(), services.stores["CA"].begin() + 3);
    std::ostringstream out, err;
    EXPECT_EQ(RunListCommand(services, out, err, now, 30), 0); // nothing to report
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
}

TEST(ListCommand, NamesEachUnreadableSourceOnStandardError) {
    test::FakeStoreServices services;
    services.stores["CA"] = {test::MakeFakeCertificate("Listed", "Root", 0, 1, 1)};
    services.unreadable = {"/home/u/.pki/nssdb: locked by another program"};
    std::ostringstream out, err;
    // A source that cannot be read neither stops the list nor changes the status; only the error
    // stream tells that the list is incomplete.
    EXPECT_EQ(RunListCommand(services, out, err), 0);
    EXPECT_NE(out.str().find("Listed"), std::string::npos);
    EXPECT_EQ(err.str(), "brackenfold: cannot read /home/u/.pki/nssdb: locked by another "
                         "program, its certificates are not listed\n");
}

} // namespace
} // namespace brackenfold
