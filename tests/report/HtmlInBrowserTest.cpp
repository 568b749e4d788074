// The HTML report opened in a real browser (headless Chromium): names that are markup in
// disguise must stay text. A page written with the same names unescaped shows that the
// check would see a script run.
#include "ReportTestSupport.h"

#include "report/ReportWriters.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the browser
// gets this process's environment.
extern char** environ;

namespace brackenfold {
namespace {

constexpr const char* kBrowser = "/usr/bin/chromium";
// Bounds the whole reading of the browser's output, not a single read.
constexpr auto kBrowserLimit = std::chrono::seconds(60);

// Each one marks the page's root element when its script runs.
const std::vector<std::string> kHostileNames{
    "<script>document.documentElement.setAttribute('data-ran','script')</script>",
    "<img src=x onerror=\"document.documentElement.setAttribute('data-ran','img')\">",
    "<svg onload=\"document.documentElement.setAttribute('data-ran','svg')\"></svg>",
    "'><script>document.documentElement.setAttribute('data-ran','quote')</script>",
    "\"><body onload=\"document.documentElement.setAttribute('data-ran','body')\">",
};

// The page as the browser holds it once loaded and its scripts have had their time.
std::string DumpDom(const std::filesystem::path& page, const std::filesystem::path& profile) {
    // A profile inside the test's folder keeps the run away from the user's own browser profile.
    const std::string profileArg = "--user-data-dir=" + profile.string();
    const std::string url = "file://" + page.string();
    std::vector<std::string> args{kBrowser,
                                  "--headless",
                                  "--no-sandbox",
                                  "--disable-gpu",
                                  "--disable-quic",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--virtual-time-budget=2000",
                                  profileArg,
                                  "--dump-dom",
                                  url};
    // Holds pointers into the strings of args, so args must not change after this. posix_spawn
    // expects the list to end with a null pointer.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    // O_CLOEXEC closes both pipe ends in the browser when it starts. The copy that adddup2 makes
    // on standard output does not carry the flag and stays open.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Browser messages are discarded so that the pipe carries only what goes to standard output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, kBrowser, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's write end is closed by now. While it stayed open, read would never report the
    // end of the output.
    std::string dom;
    const auto deadline = std::chrono::steady_clock::now() + kBrowserLimit;
    while (spawned == 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd wait{out[0], POLLIN, 0};
        // Waiting at most a second lets the loop look at the deadline again; a timeout or an
        // interrupted poll just goes round once more.
        if (::poll(&wait, 1, 1000) <= 0)
            continue;
        char buffer[65536];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        // Zero is the end of the output and a negative value an error; either way the text read so
        // far is returned.
        if (got <= 0)
            break;
        dom.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    // The kill stops a browser that ran past the limit, so that waitpid cannot block on it. For
    // one that has already exited it does no harm, since its pid is not reused before waitpid
    // collects it.
    if (spawned == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return dom;
}

class HtmlInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running.
        if (::access(kBrowser, X_OK) != 0)
            GTEST_SKIP() << kBrowser << " is not installed (scripts/deps.sh installs it)";
    }

    std::filesystem::path Page(const std::string& name) const { return m_dir.Path() / name; }
    std::string Dom(const std::filesystem::path& page) const {
        return DumpDom(page, m_dir.Path() / "profile");
    }

    test::TempDir m_dir;
};

TEST_F(HtmlInBrowser, NoNameInTheReportRunsAScript) {
    std::vector<test::RowSpec> rows;
    // The name goes in as subject and as issuer, so it is tried in two columns.
    for (const auto& name : kHostileNames)
        rows.push_back({"Personal", name, name, "01/01/2020", "01/01/2030", false});
    test::RecordingErrorSink sink;
    ReportContext context(sink);
    context.banner.folder = "";
    const auto report = Page("report.html");
    ASSERT_EQ(ExportResultToFile(test::MakeList(rows), report.string(), context), 1);

    std::string raw = "<html><body><table>";
    for (const auto& name : kHostileNames)
        raw += "<tr><td>" + name + "</td></tr>";
    raw += "</table></body></html>";
    const auto control = Page("raw.html");
    test::WriteFile(control, raw);

    // The control page is loaded first: finding no mark in the report means something only if this
    // browser runs such scripts at all. The search text ends in =" as the dumped attribute does,
    // while the names spell 'data-ran', and so cannot match by themselves.
    const std::string controlDom = Dom(control);
    ASSERT_NE(controlDom.find("data-ran=\""), std::string::npos)
        << "the browser did not run the unescaped page's scripts, so it proves nothing:\n"
        << controlDom;
    const std::string reportDom = Dom(report);
    // An empty dump, as after a failed start or a timeout, would pass the checks below, so the
    // report's own heading must be there first.
    ASSERT_NE(reportDom.find("SSL Certificate List"), std::string::npos) << reportDom;
    EXPECT_EQ(reportDom.find("data-ran=\""), std::string::npos) << reportDom;
    // The dump writes '<' in text as &lt;, and all of these names contain a '<', so a name that
    // stayed text cannot match its raw form.
    for (const auto& name : kHostileNames)
        EXPECT_EQ(reportDom.find(name), std::string::npos) << "markup survived: " << name;
}

} // namespace
} // namespace brackenfold
