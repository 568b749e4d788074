// Times each report writer for 100,000 rows against one buffered fwrite of the bytes it
// produced, with and without the fsync that a durable report needs.
#include "ReportTestSupport.h"

#include "report/ReportWriters.h"
#include "util/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace {

using namespace brackenfold;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;
// Odd, so that the sorted times have a true middle: 7 / 2 is 3, the fourth smallest of seven.
constexpr int kRepeats = 7;

// The real file system without fsync, to set the writers' own cost apart.
class NoSyncFileOps final : public FileOps {
public:
    int CreateNew(int dir, const char* name, mode_t mode) override {
        return SystemFileOps().CreateNew(dir, name, mode);
    }
    int OpenExisting(const char* path) override { return SystemFileOps().OpenExisting(path); }
    ssize_t Write(int fd, const void* data, std::size_t size) override {
        return SystemFileOps().Write(fd, data, size);
    }
    // Reports success without reaching the disk, so the writer carries on just as after a real
    // sync and only the waiting time drops out.
    int Sync(int) override { return 0; }
    int Close(int fd) override { return SystemFileOps().Close(fd); }
    int Rename(int dir, const char* from, const char* to) override {
        return SystemFileOps().Rename(dir, from, to);
    }
    int Remove(int dir, const char* name) override { return SystemFileOps().Remove(dir, name); }
};

// Runs the work kRepeats times and returns the middle time. One slow run, say from a cold cache,
// moves an average but hardly the median. The steady clock does not jump when the system time is
// set.
template <typename F> double MedianMs(F&& run) {
    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// What reading the rows back from the list costs by itself, for the five texts (and the
// colour, for the page) of every row.
std::size_t ReadRows(const EnhancedListModel& list, bool colors) {
    // The sum is returned so that the reads have a result the caller uses; otherwise the optimiser
    // could drop them.
    std::size_t bytes = 0;
    for (int row = 0; row < list.Rows().GetItemCount(); ++row) {
        for (int column = 0; column < 5; ++column)
            bytes += list.Rows().GetItemText(row, column).size();
        if (colors) {
            int text = 0;
            int back = 0;
            list.GetRowColors(row, &text, &back);
            bytes += static_cast<std::size_t>(text == 255);
        }
    }
    return bytes;
}

// The yardstick: the finished bytes go out in a single call, with no formatting. Mode "wb" empties
// the file first, so each repeat writes the full size.
void FwriteOnce(const std::string& path, const std::string& bytes, bool sync) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Moves what stdio still buffers to the kernel. fsync acts on the descriptor and knows nothing
    // of that buffer, so the order matters.
    std::fflush(file);
    if (sync)
        ::fsync(fileno(file));
    std::fclose(file);
}

} // namespace

// Builds one list, then times each format five ways and prints a line for it. The exit status is 1
// when a writer reported a failure or the row reading gave no bytes, so the times of a broken run
// are not taken for good.
int main(int argc, char** argv) {
    test::TempDir temp;
    // Arguments: [folder [format]]
    const std::filesystem::path dir =
        argc > 1 && argv[1][0] != '\0' ? std::filesystem::path(argv[1]) : temp.Path();
    std::vector<test::RowSpec> rows;
    // The subjects hold "&", "<" and ">", so the escaping has work in every row. Every thirteenth
    // row from row 0 is expired, 7,693 of the 100,000, which makes the page's highlighting part of
    // the cost.
    for (int i = 0; i < kRows; ++i)
        rows.push_back({"Trusted Publisher Certificates",
                        "Example Subject Name " + std::to_string(i) + " & Co <test>",
                        "Example Issuing Authority G" + std::to_string(i % 10), "01/15/2020",
                        "01/14/2030", i % 13 == 0});
    const EnhancedListModel list = test::MakeList(rows);
    test::RecordingErrorSink sink;
    // Created before the context that is given it, and so destroyed after it.
    NoSyncFileOps noSync;
    ReportContext synced(sink);
    ReportContext unsynced(sink, noSync);
    synced.banner.folder = unsynced.banner.folder = "";

    const std::array<std::pair<const char*, ReportWriter>, 4> writers{{
        {"html", ExportResultToFile},
        {"txt", ExportResultToTextFile},
        {"xml", ExportResultToXMLFile},
        {"csv", ExportResultToCSVFile},
    }};
    std::printf("%-5s %6s %10s %10s %10s %6s %12s %12s %6s\n", "fmt", "MB", "rows ms", "writer ms",
                "fwrite ms", "ratio", "writer+sync", "fwrite+sync", "ratio");
    const std::string only = argc > 2 ? argv[2] : "";
    for (const auto& [name, writer] : writers) {
        if (!only.empty() && only != name)
            continue;
        const std::string path = (dir / (std::string("speed.") + name)).string();
        const std::string copy = (dir / (std::string("copy.") + name)).string();
        // Gathers the byte counts of all repeats; the test after the printout makes them count as
        // used.
        std::size_t sinkBytes = 0;
        const double rowsMs =
            MedianMs([&] { sinkBytes += ReadRows(list, std::string_view(name) == "html"); });
        // The result can be dropped here because a failure also lands in the sink, which decides
        // the exit status.
        const double writerMs = MedianMs([&] { (void)writer(list, path, unsynced); });
        // Read after the writer has run, so that the plain fwrite is timed on exactly the bytes
        // the writer produced.
        const std::string bytes = test::ReadFile(path);
        const double fwriteMs = MedianMs([&] { FwriteOnce(copy, bytes, false); });
        const double writerSyncMs = MedianMs([&] { (void)writer(list, path, synced); });
        const double fwriteSyncMs = MedianMs([&] { FwriteOnce(copy, bytes, true); });
        // Each ratio is writer time over fwrite time: 30 ms against 20 ms prints 1.50. The second
        // ratio compares the two with the sync included.
        std::printf("%-5s %6.1f %10.1f %10.1f %10.1f %6.2f %12.1f %12.1f %6.2f\n", name,
                    static_cast<double>(bytes.size()) / 1e6, rowsMs, writerMs, fwriteMs,
                    writerMs / fwriteMs, writerSyncMs, fwriteSyncMs, writerSyncMs / fwriteSyncMs);
        if (sinkBytes == 0)
            return 1;
    }
    return sink.failures.empty() ? 0 : 1;
}
