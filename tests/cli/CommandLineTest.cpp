#include "cli/CommandLine.h"
#include "cli/ListCommand.h"

#include "fakes/FakeStoreServices.h"

#include <gtest/gtest.h>

#include <sstream>

namespace brackenfold {
namespace {

using Action = CommandLine::Action;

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
    };
    for (const auto& c : cases) {
        const ParseResult result = ParseCommandLine(c.args);
        ASSERT_TRUE(result.commandLine) << result.error;
        EXPECT_EQ(result.commandLine->action, c.action);
    }
    const auto report = ParseCommandLine({"--report", "a b.txt", "--format", "txt"});
    EXPECT_EQ(report.commandLine->reportPath, "a b.txt");
    EXPECT_EQ(report.commandLine->reportFormat, "txt");
}

TEST(ParseCommandLine, RejectsUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"list"},
        {"--report"},
        {"--report", "x", "--format"},
        {"--report", "x", "--format", "pdf"},
        {"--list", "--report", "x"},
        {"--list", "--format", "csv"},
        {"--list", "--version-host", "h"},
        {"--check-update", "--version-host"},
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
    services.stores["ROOT"] = {test::MakeFakeCertificate("Tab\there", "Line\nbreak", from, to, 1)};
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
    EXPECT_EQ(RunListCommand(services, out, err), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "Could not find any SSL Certificate in your local System Store\n");
}

TEST(ListCommand, NamesEachUnreadableSourceOnStandardError) {
    test::FakeStoreServices services;
    services.stores["CA"] = {test::MakeFakeCertificate("Listed", "Root", 0, 1, 1)};
    services.unreadable = {"/home/u/.pki/nssdb: locked by another program"};
    std::ostringstream out, err;
    EXPECT_EQ(RunListCommand(services, out, err), 0);
    EXPECT_NE(out.str().find("Listed"), std::string::npos);
    EXPECT_EQ(err.str(), "brackenfold: cannot read /home/u/.pki/nssdb: locked by another "
                         "program, its certificates are not listed\n");
}

} // namespace
} // namespace brackenfold
