#include "report/ReportLauncher.h"

#include "common/ChildEnvironment.h"
#include "common/UniqueFd.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brackenfold {

namespace {

constexpr std::size_t kMaxDesktopIdBytes = 255;
constexpr std::string_view kDesktopSuffix = ".desktop";

struct SpawnAttributes {
    posix_spawnattr_t attr{};
    posix_spawn_file_actions_t actions{};
    SpawnAttributes() {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
        // The child starts with default signal handling and no blocked signals, whatever
        // the window's threads have set up.
        sigset_t none;
        sigset_t defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGCHLD);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// Starts the program; its process id, or -1 when it did not start.
pid_t Spawn(const std::vector<std::string>& args, SpawnAttributes& spawn) {
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const ChildEnvironment environment;
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &spawn.actions, &spawn.attr, argv.data(), environment.Get()) !=
        0)
        return -1;
    return pid;
}

// The exit status of the child, -1 when it did not start or did not exit normally.
int Wait(pid_t pid) {
    if (pid < 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Run(const std::vector<std::string>& args) {
    SpawnAttributes spawn;
    return Wait(Spawn(args, spawn));
}

// A path that starts with '-' would be read as an option by the programs started.
std::string AsArgument(const std::string& path) {
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

bool IsDesktopId(std::string_view id) {
    if (id.size() <= kDesktopSuffix.size() || id.size() > kMaxDesktopIdBytes || id[0] == '-' ||
        !id.ends_with(kDesktopSuffix))
        return false;
    for (const char c : id) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

// The first line the query prints, when it succeeds.
std::string QueryTextHandler(const std::string& mimeQuery) {
    std::array<int, 2> pipeFds{};
    if (::pipe2(pipeFds.data(), O_CLOEXEC) != 0)
        return {};
    UniqueFd readEnd(pipeFds[0]);
    UniqueFd writeEnd(pipeFds[1]);
    SpawnAttributes spawn;
    posix_spawn_file_actions_adddup2(&spawn.actions, writeEnd.get(), STDOUT_FILENO);
    const pid_t pid = Spawn({mimeQuery, "query", "default", "text/plain"}, spawn);
    // Only the child may hold the write end, so that reading ends when the child does.
    writeEnd.reset();
    std::string output;
    std::array<char, 512> buffer{};
    ssize_t got = 0;
    while (pid >= 0 && (got = ::read(readEnd.get(), buffer.data(), buffer.size())) != 0) {
        if (got < 0 && errno != EINTR)
            break;
        if (got > 0 && output.size() <= kMaxDesktopIdBytes)
            output.append(buffer.data(), static_cast<std::size_t>(got));
    }
    if (Wait(pid) != 0)
        return {};
    return output.substr(0, output.find('\n'));
}

void OpenInTextEditor(const PosixReportLauncher::Programs& programs, const std::string& path) {
    const std::string id = QueryTextHandler(programs.mimeQuery);
    if (IsDesktopId(id) && Run({programs.desktopLauncher, id, path}) == 0)
        return;
    (void)Run({programs.opener, path});
}

} // namespace

void PosixReportLauncher::Open(const std::string& path, ReportViewer viewer) {
    try {
        std::thread([programs = m_programs, path = AsArgument(path), viewer] {
            if (viewer == ReportViewer::Browser)
                (void)Run({programs.opener, path});
            else
                OpenInTextEditor(programs, path);
        }).detach();
    } catch (const std::system_error&) {
        // No thread, no viewer: the report stays written, and nothing is said.
    }
}

ReportLauncher& PlatformReportLauncher() {
    static PosixReportLauncher desktop;
    return desktop;
}

} // namespace brackenfold
