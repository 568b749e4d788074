/*
 * Runs the update check command against local HTTP servers and checks the three things a calling
 * script sees: exit code, standard output and standard error. Each test starts a server with a
 * canned answer, passes its address through the command line parser and captures both streams in
 * an Outcome. A notice goes to standard output and every other message to standard error, with
 * exit code 0 for any answer, 4 for none and 2 for an unusable host.
 */
#include "cli/CheckUpdateCommand.h"

#include "cli/CommandLine.h"

#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace brackenfold {
namespace {

using test::HttpResponse;
using test::TestConnection;
using test::TestHttpServer;

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

// As `brackenfold --check-update --version-host HOST` runs it.
Outcome RunWithHost(const std::string& host) {
#if !defined(_WIN32)
    // libcurl takes proxies from the environment; WinHTTP never proxies the loopback.
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::setenv("NO_PROXY", "127.0.0.1", 1);
#endif
    // Going through the real parser gives the command the host in the same form as a user's call
    // would.
    const ParseResult parsed = ParseCommandLine({"--check-update", "--version-host", host});
    EXPECT_TRUE(parsed.commandLine.has_value()) << parsed.error;
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunCheckUpdateCommand(parsed.commandLine->versionHost, out, err);
    return {code, out.str(), err.str()};
}

std::string Versions(std::string_view version) {
    return "<?xml version=\"1.0\"?><products><product name=\"Brackenfold\"><version>" +
           std::string(version) + "</version></product></products>";
}

TEST(CheckUpdateCommand, PrintsTheNoticeOnlyForADifferentVersion) {
    TestHttpServer newer([](TestConnection& c) { c.Send(HttpResponse(200, Versions("4.1"))); });
    const Outcome notice = RunWithHost(newer.HostPort());
    EXPECT_EQ(notice.exitCode, 0);
    EXPECT_EQ(notice.out, "New Version 4.1 is Available, Download Now\n");
    EXPECT_EQ(notice.err, "");

    // 4.0 counts as the running version, so the server that reports it causes no notice, while 4.1
    // above does.
    TestHttpServer same([](TestConnection& c) { c.Send(HttpResponse(200, Versions("4.0"))); });
    const Outcome quiet = RunWithHost(same.HostPort());
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "No new version\n");

    // An error page is an answer too: its body holds no version.
    TestHttpServer broken([](TestConnection& c) { c.Send(HttpResponse(500, "<h1>down</h1>")); });
    const Outcome page = RunWithHost(broken.HostPort());
    EXPECT_EQ(page.exitCode, 0);
    EXPECT_EQ(page.out, "");
    EXPECT_EQ(page.err, "No new version\n");
}

// No answer at all: standard output stays empty for scripts, standard error says why.
TEST(CheckUpdateCommand, NoAnswerSaysWhyAndExitsFour) {
    TestHttpServer hangsUp([](TestConnection& c) { c.Reset(); });
    // The first host refuses the connection because nothing listens on the port; the second
    // accepts it and then resets it without an answer.
    for (const std::string& host :
         {"127.0.0.1:" + std::to_string(test::UnusedPort()), hangsUp.HostPort()}) {
        const Outcome outcome = RunWithHost(host);
        EXPECT_EQ(outcome.exitCode, 4) << host;
        EXPECT_EQ(outcome.out, "") << host;
        EXPECT_EQ(outcome.err.rfind("Could not check for a new version: ", 0), 0u) << outcome.err;
        // The compared text is the prefix plus the line end, so a longer message proves that a
        // reason stands between them.
        EXPECT_GT(outcome.err.size(), std::string("Could not check for a new version: \n").size());
    }
}

TEST(CheckUpdateCommand, ControlCharactersNeverReachTheTerminal) {
    // The escape byte in front and the bell byte at the end each come out as a question mark; the
    // printable "]0;x" between them stays.
    TestHttpServer server(
        [](TestConnection& c) { c.Send(HttpResponse(200, Versions("\x1b]0;x\a"))); });
    EXPECT_EQ(RunWithHost(server.HostPort()).out,
              "New Version ?]0;x? is Available, Download Now\n");
}

TEST(CheckUpdateCommand, JunkHostIsAUsageError) {
    // In order: a port above 65535, a port that is not a number, characters that would start a
    // path and a query, and a bracket that is never closed.
    for (const char* host : {"127.0.0.1:99999", "127.0.0.1:http", "host/evil?", "[::1"}) {
        const Outcome outcome = RunWithHost(host);
        EXPECT_EQ(outcome.exitCode, 2) << host;
        EXPECT_EQ(outcome.out, "") << host;
        EXPECT_NE(outcome.err, "") << host;
    }
}

} // namespace
} // namespace brackenfold
