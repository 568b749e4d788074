// Writing each report of 100,000 rows, against one buffered fwrite of the same bytes in the
// same run. The writers' fsync is left out of the pair that holds the goal, so that the
// disk's speed does not hide the writers' own cost; the pair with fsync on both sides
// shows what a user waits for.
#include "ListCorpus.h"

#include "report/ReportWriters.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace brackenfold::bench {
namespace {

// Passes each operation on to the system's file operations except Sync, which returns 0, as fsync
// does on success, without touching the disk.
class NoSyncFileOps final : public FileOps {
public:
    int CreateNew(int dir, const char* name, mode_t mode) override {
        return SystemFileOps().CreateNew(dir, name, mode);
    }
    int OpenExisting(const char* path) override { return SystemFileOps().OpenExisting(path); }
    ssize_t Write(int fd, const void* data, std::size_t size) override {
        return SystemFileOps().Write(fd, data, size);
    }
    int Sync(int) override { return 0; }
    int Close(int fd) override { return SystemFileOps().Close(fd); }
    int Rename(int dir, const char* from, const char* to) override {
        return SystemFileOps().Rename(dir, from, to);
    }
    int Remove(int dir, const char* name) override { return SystemFileOps().Remove(dir, name); }
};

// Ends the whole run on a report that cannot be created, so that no timing is taken from a failed
// write.
class AbortingSink final : public ReportErrorSink {
public:
    void ReportFileNotCreated(const ReportFailure&) override { std::abort(); }
};

// Where the reports go: $BENCH_DIR, else the temporary folder.
std::filesystem::path OutputFolder() {
    // A variable that is set but empty counts as unset.
    const char* folder = std::getenv("BENCH_DIR");
    return folder != nullptr && *folder != '\0' ? folder : std::filesystem::temp_directory_path();
}

std::string OutputPath(const char* name) {
    return (OutputFolder() / (std::string("bench-report.") + name)).string();
}

// Writes one report of the shared list, replacing the file operations only when sync is false. The
// sink and noSync are declared before the context that is given them, so they outlive it. A result
// other than 1 aborts the run.
void WriteReport(ReportWriter writer, const char* name, bool sync) {
    AbortingSink sink;
    NoSyncFileOps noSync;
    ReportContext context(sink, sync ? SystemFileOps() : static_cast<FileOps&>(noSync));
    context.banner.folder = "";
    if (writer(TheListCorpus().list, OutputPath(name), context) != 1)
        std::abort();
}

// The baseline's write: the whole text in one call, to a file that "wb" cuts to nothing first, so
// each round starts from an empty file.
void FwriteOnce(const std::string& path, const std::string& bytes, bool sync) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // fsync sees only what the kernel holds, so stdio's buffer must be emptied first.
    std::fflush(file);
    if (sync)
        (void)::fsync(fileno(file));
    std::fclose(file);
}

void BM_Report(benchmark::State& state, ReportWriter writer, const char* name, bool sync) {
    // Builds the corpus before the loop; otherwise the first round would be timed with it.
    TheListCorpus();
    for (auto _ : state)
        WriteReport(writer, name, sync);
    // Read after the loop, when the last round's file is there to be measured. Ten rounds of a 30
    // MB report count as 300 MB.
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(std::filesystem::file_size(OutputPath(name))));
}

void BM_Fwrite(benchmark::State& state, ReportWriter writer, const char* name, bool sync) {
    WriteReport(writer, name, false);
    std::ifstream in(OutputPath(name), std::ios::binary);
    // The empty braces are a default iterator, which stands for the end of the stream.
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string copy = OutputPath(name) + ".copy";
    for (auto _ : state)
        FwriteOnce(copy, bytes, sync);
    std::filesystem::remove(copy);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

// Registers two pairs for a format, without and with fsync. For html the benchmarks are named html
// and html_fsync, while both pairs use the one file bench-report.html, since #name carries no
// suffix.
#define BF_REPORT_BENCH(name, writer)                                                              \
    BENCHMARK_CAPTURE(BM_Fwrite, name, writer, #name, false)->Unit(benchmark::kMillisecond);       \
    BENCHMARK_CAPTURE(BM_Report, name, writer, #name, false)->Unit(benchmark::kMillisecond);       \
    BENCHMARK_CAPTURE(BM_Fwrite, name##_fsync, writer, #name, true)                                \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(BM_Report, name##_fsync, writer, #name, true)->Unit(benchmark::kMillisecond)

BF_REPORT_BENCH(html, ExportResultToFile);
BF_REPORT_BENCH(txt, ExportResultToTextFile);
BF_REPORT_BENCH(xml, ExportResultToXMLFile);
BF_REPORT_BENCH(csv, ExportResultToCSVFile);

} // namespace
} // namespace brackenfold::bench
