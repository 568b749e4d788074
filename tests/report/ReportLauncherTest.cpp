/*
 * Checks how a finished report is handed to a browser or a text editor, with a separate set of
 * tests for each platform. The Windows tests mainly examine the launch that WindowsLaunchFor
 * describes, without starting it. The others start real shell scripts in place of the desktop's
 * programs; a script records its arguments in a file, and the test polls for that file because the
 * launcher does not wait for the programs.
 */
#include "ReportTestSupport.h"

#include "report/ReportLauncher.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <array>

#if defined(_WIN32)
#include "common/WideText.h"
#include "report/WindowsReportLauncher.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#else
#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#endif

namespace brackenfold {
namespace {

#if defined(_WIN32)
// The arguments a command line gives a program that reads it as C programs do.
std::vector<std::wstring> ArgumentsOf(const std::wstring& commandLine) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    // CommandLineToArgvW returns null on failure, which gives an empty list here. The strings are
    // copied because the single block that holds them is freed next.
    std::vector<std::wstring> result(arguments, arguments + (arguments ? count : 0));
    LocalFree(arguments);
    return result;
}

TEST(WindowsReportLauncher, OpensThePageThroughTheShell) {
    // The path is UTF-8, and the launch must hold it as wide text: the bytes C3 A9 become the one
    // character U+00E9.
    const std::string page = "C:\\Reports\\caf\xC3\xA9 list.html";
    const WindowsLaunch launch = WindowsLaunchFor(page, ReportViewer::Browser, L"C:\\Windows");
    EXPECT_EQ(launch.how, WindowsLaunch::How::Shell);
    EXPECT_EQ(launch.file, L"C:\\Reports\\caf\u00E9 list.html");
}

TEST(WindowsReportLauncher, StartsNotepadWithThePathAsItsOneArgument) {
    // Spaces, shell characters, a leading dash, a network share and non-ASCII letters: things that
    // could split the path or change its meaning on a command line.
    const std::array<std::string, 5> paths{
        "C:\\Reports\\list.csv", "C:\\My Reports\\a & b %PATH% list.txt", "-list.xml",
        "\\\\server\\share\\list.csv", "C:\\caf\xC3\xA9\\\xE2\x82\xAC.txt"};
    for (const std::string& path : paths) {
        // The Windows folder has a space as well, so the program's own path must also stay one
        // argument when ArgumentsOf splits the line.
        const WindowsLaunch launch =
            WindowsLaunchFor(path, ReportViewer::TextEditor, L"C:\\Win Dir");
        EXPECT_EQ(launch.how, WindowsLaunch::How::Program) << path;
        EXPECT_EQ(launch.file, L"C:\\Win Dir\\notepad.exe") << path;
        EXPECT_EQ(ArgumentsOf(launch.commandLine),
                  (std::vector<std::wstring>{launch.file, Utf8ToWide(path)}))
            << path;
    }
}

TEST(WindowsReportLauncher, NotepadIsTheOneInTheWindowsFolder) {
    const char* root = std::getenv("SystemRoot");
    ASSERT_NE(root, nullptr);
    // Called without a folder, so the launcher has to find the Windows folder itself.
    const WindowsLaunch launch = WindowsLaunchFor("C:\\r.txt", ReportViewer::TextEditor);
    EXPECT_EQ(launch.file, Utf8ToWide(root) + L"\\notepad.exe");
    EXPECT_NE(GetFileAttributesW(launch.file.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WindowsReportLauncher, StartsNothingForAPathItCannotPassWhole) {
    struct Case {
        const char* path;
        ReportViewer viewer;
        const wchar_t* windowsFolder;
    };
    // Refused are an empty path, a path with a double quote, which could end the quoted argument
    // early, and an empty Windows folder, which leaves no full path to Notepad.
    const std::array<Case, 6> cases{{{"", ReportViewer::Browser, L"C:\\Windows"},
                                     {"", ReportViewer::TextEditor, L"C:\\Windows"},
                                     {"C:\\a\"b.html", ReportViewer::Browser, L"C:\\Windows"},
                                     {"C:\\a\"b.txt", ReportViewer::TextEditor, L"C:\\Windows"},
                                     {"C:\\\" & calc.txt", ReportViewer::TextEditor, L"C:\\W"},
                                     {"C:\\r.txt", ReportViewer::TextEditor, L""}}};
    for (const Case& c : cases)
        EXPECT_EQ(WindowsLaunchFor(c.path, c.viewer, c.windowsFolder).how,
                  WindowsLaunch::How::Nothing)
            << c.path;
}

TEST(WindowsReportLauncher, IsThePlatformLauncher) {
    // A dynamic_cast of a pointer gives null for another type instead of throwing.
    EXPECT_NE(dynamic_cast<WindowsReportLauncher*>(&PlatformReportLauncher()), nullptr);
}
#else

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An upper limit only: ArgsOf returns as soon as the file is there. Tests that expect no start
// pass a shorter wait.
constexpr auto kPatience = 10s;

// Programs that stand in for the desktop's: each records its arguments, one a line.
class FakeDesktop {
public:
    // By default the query answers editor.desktop and the other two programs only record. A test
    // replaces one by calling Script again.
    FakeDesktop() {
        programs.opener = Script("opener", "");
        programs.mimeQuery = Script("mime", "echo editor.desktop");
        programs.desktopLauncher = Script("launcher", "");
    }

    // A script that records its arguments to <name>.args, then runs body.
    std::string Script(const std::string& name, const std::string& body) {
        const auto path = dir / name;
        const auto out = (dir / (name + ".args")).string();
        // The arguments go to a .tmp file that mv then renames, so ArgsOf, which looks only for
        // the final name, cannot read a half-written file. Recording comes before body, so a
        // script that exits with an error still leaves its arguments.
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
    // The launcher is a temporary and is gone after this statement, so the opener has to run on
    // without it.
    PosixReportLauncher(desktop.programs).Open("/r/report.html", ReportViewer::Browser);
    EXPECT_EQ(desktop.ArgsOf("opener"), "/r/report.html\n");
    // Nothing signals that a program was not started, so a short wait without a file stands for
    // it.
    EXPECT_EQ(desktop.ArgsOf("mime", 200ms), "");
}

TEST(PosixReportLauncher, OpensTextReportsWithTheTextPlainApplication) {
    FakeDesktop desktop;
    PosixReportLauncher(desktop.programs).Open("/r/list.csv", ReportViewer::TextEditor);
    // The entry name printed by the query becomes the launcher's first argument and the report its
    // second.
    EXPECT_EQ(desktop.ArgsOf("launcher"), "editor.desktop\n/r/list.csv\n");
    EXPECT_EQ(desktop.ArgsOf("mime"), "query\ndefault\ntext/plain\n");
    EXPECT_EQ(desktop.ArgsOf("opener", 300ms), "");
}

TEST(PosixReportLauncher, FallsBackToTheOpenerWhenNoTextApplicationStarts) {
    struct Case {
        const char* mimeBody;
        const char* launcherBody;
    };
    // In turn: the query fails, its answer contains a space, its answer starts like an option, and
    // the launcher itself exits with an error. In all four the report must still reach the opener.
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
    // The added "./" names the same file but no longer starts with a dash, so the opener cannot
    // take it for an option.
    EXPECT_EQ(desktop.ArgsOf("opener"), "./-report.html\n");
}

// Children of this process that ended and were never waited for.
int ZombieChildren() {
    int zombies = 0;
    // Entries of /proc that are not processes, and processes that end during the walk, give no
    // stat line and are passed over.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The program name stands in parentheses and may itself contain spaces or ')', so reading
        // starts after the last one: "42 (a) b) Z 7" gives state Z and parent 7.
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
    // The opener is still asleep when Open should return, so a launcher that waited for it would
    // take a second and miss the 500 ms limit.
    desktop.programs.opener = desktop.Script("opener", "sleep 1");
    const auto start = Clock::now();
    PosixReportLauncher(desktop.programs).Open("/r/report.html", ReportViewer::Browser);
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_EQ(desktop.ArgsOf("opener"), "/r/report.html\n");
    // The arguments are recorded before the one-second sleep, so 1.5 seconds from here the opener
    // has ended, and a child nobody waited for would show up as a zombie.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(ZombieChildren(), 0);
}

TEST(PosixReportLauncher, MissingProgramsAreSilent) {
    test::TempDir dir;
    // None of these paths exists, so both the browser route and the text route, fallback included,
    // meet programs that cannot start. Open must come back from both without throwing.
    PosixReportLauncher::Programs missing{(dir / "none1").string(), (dir / "none2").string(),
                                          (dir / "none3").string()};
    PosixReportLauncher launcher(missing);
    launcher.Open("/r/report.html", ReportViewer::Browser);
    launcher.Open("/r/report.txt", ReportViewer::TextEditor);
    // Gives failed children time to end, so that one left behind would be counted.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(ZombieChildren(), 0);
}

#endif

} // namespace
} // namespace brackenfold
