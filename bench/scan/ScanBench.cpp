// The scan of a generated corpus against the plain loops a lister cannot beat, all in one
// run: `bench_scan DATA_HOME BRACKENFOLD [RUNS]`, where DATA_HOME is a corpus folder that
// generate_corpus wrote (it holds brackenfold/stores) and BRACKENFOLD the program. Prints
// `FIGURE <key> <value>` lines; times are medians of RUNS runs, in milliseconds.
#include "BaselineLoops.h"

#include "common/CoreScan.h"
#include "common/Median.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

extern char** environ;

namespace brackenfold::bench {
namespace {

using Clock = std::chrono::steady_clock;

double MedianMs(int runs, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(std::move(times));
}

void Figure(const char* key, double value) {
    std::printf("FIGURE %s %.1f\n", key, value);
    std::fflush(stdout);
}

// Heap bytes in use, mapped blocks included: what the rows hold, whatever the allocator
// keeps from earlier runs.
std::size_t HeapInUse() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::size_t CoreScan(const std::filesystem::path& storesRoot, int threads,
                     EnhancedListModel& list) {
    PosixStoreConfig config;
    config.storesRoot = storesRoot;
    config.decodeThreads = threads;
    return static_cast<std::size_t>(CoreScanIntoList(config, list));
}

struct Child {
    double ms = 0;
    long peakKb = 0;
};

// Runs the program with its output thrown away; wall time and peak resident size.
Child RunProgram(const std::string& program, std::vector<std::string> args,
                 const std::string& dataHome) {
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("SSL_CERT_FILE", "/nonexistent", 1);
    setenv("SSL_CERT_DIR", "/nonexistent", 1);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = -1;
    Child child;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        child.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        child.peakKb = usage.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// A spawned child's peak resident size counts the memory of this process at the spawn (the
// kernel carries the peak across the exec), so the program runs before this one has grown.
// The first run warms the file cache and is not counted.
void RunProgramFigures(const std::string& dataHome, const std::string& program, int runs) {
    Figure("version_peak_kb",
           static_cast<double>(RunProgram(program, {"--version"}, dataHome).peakKb));
    (void)RunProgram(program, {"--list"}, dataHome);
    std::vector<Child> lists;
    for (int i = 0; i < runs; ++i)
        lists.push_back(RunProgram(program, {"--list"}, dataHome));
    std::sort(lists.begin(), lists.end(), [](auto& a, auto& b) { return a.ms < b.ms; });
    Figure("list_ms", lists[lists.size() / 2].ms);
    Figure("list_peak_kb", static_cast<double>(lists[lists.size() / 2].peakKb));
}

int Run(const std::string& dataHome, const std::string& program, int runs) {
    RunProgramFigures(dataHome, program, runs);
    const auto storesRoot = std::filesystem::path(dataHome) / "brackenfold" / "stores";
    const auto files = CorpusFiles(storesRoot);
    LoopResult loop;
    Figure("files", static_cast<double>(files.size()));
    Figure("read_ms", MedianMs(runs, [&] { loop = ReadEveryFile(files); }));
    Figure("derwalk_ms", MedianMs(runs, [&] { loop = DecodeNamesAndDates(files); }));
    Figure("certificates", static_cast<double>(loop.certificates));
    Figure("d2i_ms", MedianMs(1, [&] { loop = DecodeWholeCertificates(files); }));

    for (int threads : {1, 2}) {
        std::size_t rows = 0;
        const double ms = MedianMs(runs, [&] {
            EnhancedListModel list;
            rows = CoreScan(storesRoot, threads, list);
        });
        Figure(threads == 1 ? "core_1t_ms" : "core_2t_ms", ms);
        Figure("rows", static_cast<double>(rows));
    }

    const std::size_t before = HeapInUse();
    EnhancedListModel list;
    const std::size_t rows = CoreScan(storesRoot, 2, list);
    const std::size_t after = HeapInUse();
    std::size_t text = 0;
    for (int row = 0; row < list.Rows().GetItemCount(); ++row) {
        for (int column = 0; column < list.Rows().GetColumnCount(); ++column)
            text += list.Rows().GetItemText(row, column).size();
    }
    const double perRow =
        rows == 0 ? 0 : static_cast<double>(after - before) / static_cast<double>(rows);
    Figure("row_text_bytes", rows == 0 ? 0 : static_cast<double>(text) / static_cast<double>(rows));
    Figure("row_heap_bytes", perRow);

    return 0;
}

} // namespace
} // namespace brackenfold::bench

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATA_HOME BRACKENFOLD [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    return brackenfold::bench::Run(argv[1], argv[2], runs);
}
