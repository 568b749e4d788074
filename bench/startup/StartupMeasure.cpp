/*
 * Compares the start-up time of the running program with that of an empty one beside it.
 * MeasureStartup finds both, prepares a temporary data folder and an environment pointing to it,
 * then starts the two in turns and keeps their times apart. Each start is spawned, waited for
 * under a time limit and timed to its exit. The first failed start ends the whole measurement
 * without figures.
 */
#include "StartupMeasure.h"

#include "common/Median.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace brackenfold::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kEmptyProgram = "bench_startup_empty";
// The '=' belongs to the prefix, so that variables whose names merely begin alike are kept.
constexpr std::string_view kDataHomeVariable = "XDG_DATA_HOME=";
// A start that takes longer is stuck (no display, a dialog nobody answers).
constexpr int kStartLimitMs = 30000;

// Owns a fresh folder and deletes it with its contents at the end of the scope. Path() is empty
// when the folder could not be made.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "bf-startup-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so the pattern becomes the
        // path.
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// This process's environment with XDG_DATA_HOME replaced.
class ChildEnvironment {
public:
    explicit ChildEnvironment(const std::string& dataHome) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (!std::string_view(*entry).starts_with(kDataHomeVariable))
                m_entries.emplace_back(*entry);
        }
        m_entries.push_back(std::string(kDataHomeVariable) + dataHome);
        // Pointers are taken only after the last string is in: a growing vector moves its strings
        // and would leave earlier pointers dangling.
        for (auto& entry : m_entries)
            m_pointers.push_back(entry.data());
        m_pointers.push_back(nullptr);
    }

    [[nodiscard]] char* const* Get() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_entries;
    std::vector<char*> m_pointers;
};

// Owns a descriptor for a process, which poll reports as readable once that process has exited.
// Get() is negative when none could be opened.
class PidFd {
public:
    explicit PidFd(pid_t pid) : m_fd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}
    ~PidFd() {
        if (m_fd >= 0)
            close(m_fd);
    }
    PidFd(const PidFd&) = delete;
    PidFd& operator=(const PidFd&) = delete;

    [[nodiscard]] int Get() const { return m_fd; }

private:
    int m_fd;
};

// The child's wait status; a child still running at the limit is killed first.
int WaitWithLimit(pid_t pid) {
    const PidFd exited(pid);
    if (exited.Get() >= 0) {
        pollfd ready{exited.Get(), POLLIN, 0};
        // Zero from poll means the limit passed. The killed child is still reaped below, and its
        // status shows a signal, which TimeOneStart rejects.
        if (poll(&ready, 1, kStartLimitMs) == 0)
            kill(pid, SIGKILL);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Spawn-to-exit wall time in milliseconds, or nullopt when the program did not start or
// did not end with status 0.
std::optional<double> TimeOneStart(const std::string& program, char* const* environment) {
    std::string argument0 = program;
    // No argument follows the name, so a child of this same program opens its window instead of
    // measuring again.
    char* const arguments[] = {argument0.data(), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environment) != 0)
        return std::nullopt;
    const int status = WaitWithLimit(pid);
    // The clock stops before the status is examined, so that reporting a failure is not timed.
    const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with wait status %d\n", program.c_str(), status);
        return std::nullopt;
    }
    return elapsed.count();
}

// Needs at least one time, as the minimum and maximum are dereferenced.
void PrintSummary(const char* key, const std::vector<double>& times) {
    const auto [least, most] = std::minmax_element(times.begin(), times.end());
    std::printf("%s: %zu starts, min %.1f ms, max %.1f ms\n", key, times.size(), *least, *most);
    std::printf("FIGURE %s %.1f\n", key, Median(times));
}

} // namespace

int MeasureStartup(int starts) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path empty = self.parent_path() / kEmptyProgram;
    if (error || !fs::is_regular_file(empty)) {
        std::fprintf(stderr, "bench_startup_window: %s not found\n", empty.c_str());
        return 1;
    }
    const TempFolder dataHome;
    if (dataHome.Path().empty()) {
        std::perror("bench_startup_window: temporary folder");
        return 1;
    }
    const ChildEnvironment environment(dataHome.Path());
    const std::string programs[] = {self.string(), empty.string()};
    std::vector<double> times[std::size(programs)];
    // One start of each first, not counted: it brings the libraries into the file cache.
    for (int round = -1; round < starts; ++round) {
        for (std::size_t p = 0; p < std::size(programs); ++p) {
            const auto time = TimeOneStart(programs[p], environment.Get());
            if (!time)
                return 1;
            if (round >= 0)
                times[p].push_back(*time);
        }
    }
    PrintSummary("startup_window_ms", times[0]);
    PrintSummary("startup_empty_ms", times[1]);
    std::printf("window / empty: %.2f\n", Median(times[0]) / Median(times[1]));
    return 0;
}

} // namespace brackenfold::bench
