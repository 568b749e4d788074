#include "ReportTestSupport.h"

#include "report/ReportLauncher.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = 10s;

// Programs that stand in for the desktop's: each records its arguments, one a line.
class FakeDesktop {
public:
    FakeDesktop() {
        programs.opener = Script("opener", "");
        programs.mimeQuery = Script("mime", "echo editor.desktop");
        programs.desktopLauncher = Script("launcher", "");
    }

    // A script that records its arguments to <name>.args, then runs body.
    std::string Script(const std::string& name, const std::string& body) {
        const auto path = dir / name;
        const auto out = (dir / (name + ".args")).string();
        test::WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + ".tmp'\nmv '" + out +
                                  ".tmp' '" + out + "'\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
        return path.string();
    }

    // The arguments a program was started with, waiting for it; empty when it never was.
    std::string ArgsOf(const std::string& name, std::chrono::milliseconds wait = kPatience) const {
        const auto path = dir / (name + ".args");
        for (const auto end = Clock::now() + wait; Clock::now() < end;) {
            if (std::filesystem::exists(path))
                return test::ReadFile(path);
            std::this_thread::sleep_for(20ms);
        }
        return {};
    }

    test::TempDir dir;
    PosixReportLauncher::Programs programs;
};

TEST(PosixReportLauncher, OpensThePageWithTheOpener) {
    FakeDesktop desktop;
    PosixReportLauncher(desktop.programs).Open("/r/report.html", ReportViewer::Browser);
    EXPECT_EQ(desktop.ArgsOf("opener"), "/r/report.html\n");
    EXPECT_EQ(desktop.ArgsOf("mime", 200ms), "");
}

TEST(PosixReportLauncher, OpensTextReportsWithTheTextPlainApplication) {
    FakeDesktop desktop;
    PosixReportLauncher(desktop.programs).Open("/r/list.csv", ReportViewer::TextEditor);
    EXPECT_EQ(desktop.ArgsOf("launcher"), "editor.desktop\n/r/list.csv\n");
    EXPECT_EQ(desktop.ArgsOf("mime"), "query\ndefault\ntext/plain\n");
    EXPECT_EQ(desktop.ArgsOf("opener", 300ms), "");
}

TEST(PosixReportLauncher, FallsBackToTheOpenerWhenNoTextApplicationStarts) {
    struct Case {
        const char* mimeBody;
        const char* launcherBody;
    };
    const std::array<Case, 4> cases{{{"exit 1", ""},
                                     {"echo 'two words.desktop'", ""},
                                     {"echo -x.desktop", ""},
                                     {"echo editor.desktop", "exit 3"}}};
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.programs.mimeQuery = desktop.Script("mime", c.mimeBody);
        desktop.programs.desktopLauncher = desktop.Script("launcher", c.launcherBody);
        PosixReportLauncher(desktop.programs).Open("/r/list.xml", ReportViewer::TextEditor);
        EXPECT_EQ(desktop.ArgsOf("opener"), "/r/list.xml\n") << c.mimeBody << c.launcherBody;
    }
}

TEST(PosixReportLauncher, APathLikeAnOptionIsPassedAsAPath) {
    FakeDesktop desktop;
    PosixReportLauncher(desktop.programs).Open("-report.html", ReportViewer::Browser);
    EXPECT_EQ(desktop.ArgsOf("opener"), "./-report.html\n");
}

// Children of this process that ended and were never waited for.
int ZombieChildren() {
    int zombies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        long parent = 0;
        std::istringstream rest(line.substr(close + 1));
        rest >> state >> parent;
        zombies += state == 'Z' && parent == ::getpid();
    }
    return zombies;
}

TEST(PosixReportLauncher, ReturnsAtOnceAndLeavesNoZombie) {
    FakeDesktop desktop;
    desktop.programs.opener = desktop.Script("opener", "sleep 1");
    const auto start = Clock::now();
    PosixReportLauncher(desktop.programs).Open("/r/report.html", ReportViewer::Browser);
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_EQ(desktop.ArgsOf("opener"), "/r/report.html\n");
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(ZombieChildren(), 0);
}

TEST(PosixReportLauncher, MissingProgramsAreSilent) {
    test::TempDir dir;
    PosixReportLauncher::Programs missing{(dir / "none1").string(), (dir / "none2").string(),
                                          (dir / "none3").string()};
    PosixReportLauncher launcher(missing);
    launcher.Open("/r/report.html", ReportViewer::Browser);
    launcher.Open("/r/report.txt", ReportViewer::TextEditor);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(ZombieChildren(), 0);
}

} // namespace
} // namespace brackenfold
