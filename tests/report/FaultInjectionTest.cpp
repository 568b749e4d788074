// Every file operation of every report writer, and of the banner file, fails in turn:
// the calls of a good run are counted, then call k fails for each k.
#include "ReportTestSupport.h"

#include "report/AtomicFile.h"
#include "report/BannerFile.h"
#include "report/ReportWriters.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iostream>
#include <iterator>

namespace brackenfold {
namespace {

using test::FolderEntries;
using test::ReadFile;

constexpr int kInjectedError = ENOSPC;

// The real file system, counting every call that can fail a write, and failing the one
// numbered failAt (from 1; 0: none). Writes may be cut short to make a report take many.
class CountingFileOps final : public FileOps {
public:
    int failAt = 0;
    std::size_t maxWriteBytes = 0; // 0: whole writes
    int calls = 0;
    bool failed = false;

    int CreateNew(int dirFd, const char* name, mode_t mode) override {
        return Fails() ? -1 : SystemFileOps().CreateNew(dirFd, name, mode);
    }
    int OpenExisting(const char* path) override {
        return Fails() ? -1 : SystemFileOps().OpenExisting(path);
    }
    ssize_t Write(int fd, const void* data, std::size_t size) override {
        if (Fails())
            return -1;
        if (maxWriteBytes != 0)
            size = std::min(size, maxWriteBytes);
        return SystemFileOps().Write(fd, data, size);
    }
    // Hundreds of runs would each wait for the disk; what matters here is the result.
    int Sync(int) override { return Fails() ? -1 : 0; }
    int Close(int fd) override {
        if (!Fails())
            return SystemFileOps().Close(fd);
        (void)SystemFileOps().Close(fd); // on Linux a failed close still releases it
        errno = kInjectedError;
        return -1;
    }
    int Rename(int dirFd, const char* from, const char* to) override {
        return Fails() ? -1 : SystemFileOps().Rename(dirFd, from, to);
    }
    // Clean-up after a failure: not one of the calls under test.
    int Remove(int dirFd, const char* name) override { return SystemFileOps().Remove(dirFd, name); }

private:
    bool Fails() {
        if (++calls != failAt)
            return false;
        failed = true;
        errno = kInjectedError;
        return true;
    }
};

// Enough rows that the short writes below cut every report into many pieces.
EnhancedListModel BigList() {
    std::vector<test::RowSpec> rows;
    for (int i = 0; i < 2000; ++i)
        rows.push_back({"Trusted Root Certification Authorities",
                        "CN=Subject <" + std::to_string(i) + ">", "O=Issuer & Sons", "01/15/2020",
                        "01/14/2030", i % 5 == 0});
    return test::MakeList(rows);
}

BannerImage BigBanner() {
    BannerImage image{400, 120, {}};
    for (int i = 0; i < image.width * image.height; ++i)
        image.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8));
    return image;
}

struct Writer {
    const char* name;
    // 1 on success, 0 on failure; reports through sink when it is a report.
    std::function<int(FileOps&, test::RecordingErrorSink&, const std::string& path)> write;
    bool reportsToSink = true;
};

Writer Report(const char* name, ReportWriter report) {
    return {name, [report](FileOps& ops, test::RecordingErrorSink& sink, const std::string& path) {
                static const EnhancedListModel list = BigList();
                ReportContext context(sink, ops);
                context.banner.folder = ""; // the banner is a writer of its own below
                return report(list, path, context);
            }};
}

const Writer kWriters[] = {
    Report("HTML", ExportResultToFile),
    Report("text", ExportResultToTextFile),
    Report("XML", ExportResultToXMLFile),
    Report("CSV", ExportResultToCSVFile),
    {"banner",
     [](FileOps& ops, test::RecordingErrorSink&, const std::string& path) {
         static const BannerImage banner = BigBanner();
         return SaveBannerToFile(path, banner, ops);
     },
     false},
};

struct WriteSize {
    const char* name;
    std::size_t maxBytes;
};

const WriteSize kWriteSizes[] = {{"whole_writes", 0}, {"short_writes", 16381}};

class FaultInjection : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {
protected:
    const Writer& writer = kWriters[std::get<0>(GetParam())];
    const WriteSize& writeSize = kWriteSizes[std::get<1>(GetParam())];
    test::TempDir dir;
};

TEST_P(FaultInjection, EachFailingCallKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
    const auto target = dir / "earlier.out";
    // Not the banner's size, so that the banner is written again rather than kept.
    const std::string earlier = "an earlier file\r\n";
    test::RecordingErrorSink sink;

    CountingFileOps counting;
    counting.maxWriteBytes = writeSize.maxBytes;
    ASSERT_EQ(writer.write(counting, sink, (dir / "good.out").string()), 1);
    const int goodCalls = counting.calls;
    ASSERT_GE(goodCalls, 5) << "create, write, sync, close, rename";
    std::filesystem::remove(dir / "good.out");

    for (int k = 1; k <= goodCalls; ++k) {
        test::WriteFile(target, earlier);
        CountingFileOps ops;
        ops.maxWriteBytes = writeSize.maxBytes;
        ops.failAt = k;
        sink.failures.clear();

        EXPECT_EQ(writer.write(ops, sink, target.string()), 0) << "call " << k;
        EXPECT_TRUE(ops.failed) << "call " << k;
        EXPECT_EQ(ReadFile(target), earlier) << "call " << k;
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"earlier.out"})
            << "call " << k;
        if (writer.reportsToSink) {
            ASSERT_EQ(sink.failures.size(), 1u) << "call " << k;
            EXPECT_EQ(sink.failures[0].kind, writer.name);
            EXPECT_EQ(sink.failures[0].errorNumber, kInjectedError) << "call " << k;
        }
    }
    // For the closing figures of the work: how many fault points this case injected.
    std::cout << writer.name << ", " << writeSize.name << ": " << goodCalls << " fault points\n";
}

INSTANTIATE_TEST_SUITE_P(EveryCall, FaultInjection,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kWriters)),
                                            ::testing::Range<std::size_t>(0,
                                                                          std::size(kWriteSizes))),
                         [](const auto& info) {
                             return std::string(kWriters[std::get<0>(info.param)].name) + "_" +
                                    kWriteSizes[std::get<1>(info.param)].name;
                         });

} // namespace
} // namespace brackenfold
