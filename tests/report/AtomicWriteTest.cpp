/*
 * Checks that a report file is either replaced whole or left as it was. The report writers export
 * one large list through FailingFileOps, which can fail a chosen call or shorten writes, and the
 * tests then look at the target's bytes, the folder's entries and what the error sink recorded.
 * Others use real obstacles, such as a full device or a folder in the way, and the last two drive
 * AtomicFile directly through Open, Append and Commit.
 */
#include "ReportTestSupport.h"

#include "report/AtomicFile.h"
#include "report/ReportWriters.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

#if defined(_WIN32)
// windows.h first: the headers below build on its types.
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace brackenfold {
namespace {

using test::FailingFileOps;
using test::FolderEntries;
using test::ReadFile;
using Op = FailingFileOps::Op;

// kind must match the name the writer itself passes to the error sink, since the failure test
// compares them.
struct Writer {
    const char* kind;
    ReportWriter write;
};

constexpr std::array<Writer, 4> kWriters{{
    {"HTML", ExportResultToFile},
    {"text", ExportResultToTextFile},
    {"XML", ExportResultToXMLFile},
    {"CSV", ExportResultToCSVFile},
}};

// Enough rows that every report, even the CSV one of some 75 bytes a row, takes more than
// three buffer flushes.
EnhancedListModel BigList() {
    // At about 75 bytes a row this gives 3 * 75 / 64, some 3.5 buffers, so the case that fails the
    // third write really reaches one.
    constexpr std::size_t kRows = 3 * AtomicFile::kBufferBytes / 64;
    std::vector<test::RowSpec> rows;
    for (int i = 0; i < static_cast<int>(kRows); ++i)
        rows.push_back({"CA Certificates", "Subject number " + std::to_string(i), "Some issuer",
                        "01/15/2020", "01/14/2030", i % 7 == 0});
    return test::MakeList(rows);
}

class AtomicWrite : public ::testing::Test {
protected:
    // With no banner folder the HTML writer saves no banner, so the file calls and folder entries
    // belong to the report alone.
    AtomicWrite() { context.banner.folder = ""; }

    test::TempDir dir;
    test::RecordingErrorSink sink;
    FailingFileOps files;
    // Built on sink and files, which must therefore be declared before it; the tests change both
    // in place between exports.
    ReportContext context{sink, files};
    EnhancedListModel list = BigList();
};

TEST_F(AtomicWrite, AFailureOfAnyOperationKeepsTheEarlierReportAndLeavesNoTemporaryFile) {
    struct Failure {
        Op op;
        int onCall;
    };
    // The first write fails with nothing stored yet, the third after two writes went to the
    // temporary file, and the rename with the new report complete.
    const std::array<Failure, 6> failures{{{Op::CreateNew, 1},
                                           {Op::Write, 1},
                                           {Op::Write, 3},
                                           {Op::Sync, 1},
                                           {Op::Close, 1},
                                           {Op::Rename, 1}}};
    const std::string earlier = "an earlier report\r\n";
    for (const Writer& writer : kWriters) {
        for (const Failure& failure : failures) {
            const auto target = dir / "report.out";
            test::WriteFile(target, earlier);
            // Assigning a fresh object clears the call count and old settings, while context goes
            // on using the same files member.
            files = FailingFileOps{};
            files.failing = failure.op;
            files.failOnCall = failure.onCall;
            sink.failures.clear();

            const std::string where = std::string(writer.kind) + " op " +
                                      std::to_string(static_cast<int>(failure.op)) + " call " +
                                      std::to_string(failure.onCall);
            EXPECT_EQ(writer.write(list, target.string(), context), 0) << where;
            EXPECT_EQ(ReadFile(target), earlier) << where;
            EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"report.out"}) << where;
            ASSERT_EQ(sink.failures.size(), 1u) << where;
            EXPECT_EQ(sink.failures[0].kind, writer.kind);
            EXPECT_EQ(sink.failures[0].path, target.string());
            // The error of the failed call has to survive the clean-up that follows it, whose own
            // calls could change errno.
            EXPECT_EQ(sink.failures[0].errorNumber, EIO) << where;
        }
    }
}

TEST_F(AtomicWrite, ShortWritesStillGiveTheWholeFile) {
    for (const Writer& writer : kWriters) {
        const auto normal = dir / "normal.out";
        const auto dribbled = dir / "dribbled.out";
        // Lifts the limit the previous writer's round left, so normal.out is written without it.
        files = FailingFileOps{};
        ASSERT_EQ(writer.write(list, normal.string(), context), 1);
        // Each call now takes at most 4093 bytes, so the writer must go on from where the last one
        // stopped.
        files.maxWriteBytes = 4093;
        ASSERT_EQ(writer.write(list, dribbled.string(), context), 1);
        EXPECT_EQ(ReadFile(dribbled), ReadFile(normal)) << writer.kind;
    }
    EXPECT_TRUE(sink.failures.empty());
}

#if !defined(_WIN32)
// Windows has no device that is always full.
TEST_F(AtomicWrite, AFullDeviceIsReportedAndIsNotReplaced) {
    struct stat before {};
    if (::stat("/dev/full", &before) != 0 || !S_ISCHR(before.st_mode))
        GTEST_SKIP() << "no /dev/full";
    for (const Writer& writer : kWriters) {
        sink.failures.clear();
        EXPECT_EQ(writer.write(list, "/dev/full", context), 0) << writer.kind;
        ASSERT_EQ(sink.failures.size(), 1u);
        EXPECT_EQ(sink.failures[0].errorNumber, ENOSPC);
        // A rename over the path would have put a regular file there; the same device number shows
        // that the node is still in place.
        struct stat after {};
        ASSERT_EQ(::stat("/dev/full", &after), 0);
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
}
#endif

TEST_F(AtomicWrite, PathsThatCannotHoldAFileAreReported) {
    std::filesystem::create_directory(dir / "folder");
    // A parent that does not exist, a path that is a folder, and the same folder with a trailing
    // slash.
    const std::array<std::string, 3> paths{(dir / "missing" / "r.csv").string(),
                                           (dir / "folder").string(), (dir / "folder/").string()};
    for (const auto& path : paths) {
        sink.failures.clear();
        EXPECT_EQ(ExportResultToCSVFile(list, path, context), 0) << path;
        ASSERT_EQ(sink.failures.size(), 1u) << path;
        EXPECT_NE(sink.failures[0].errorNumber, 0) << path;
    }
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"folder"});
    EXPECT_TRUE(FolderEntries(dir / "folder").empty());
}

#if defined(_WIN32)
// Root may write any file on POSIX, so only here does the refusal show.
TEST_F(AtomicWrite, AReadOnlyReportIsReportedAndKept) {
    const auto target = dir / "kept.csv";
    test::WriteFile(target, "old");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_EQ(ExportResultToCSVFile(list, target.string(), context), 0);
    ASSERT_EQ(sink.failures.size(), 1u);
    EXPECT_EQ(sink.failures[0].errorNumber, EACCES);
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"kept.csv"});
}
#else
// Links need a privilege on Windows, and a file there has no mode.
TEST_F(AtomicWrite, ALinkIsWrittenThroughAndAReplacedReportKeepsItsPermissions) {
    const auto real = dir / "real.csv";
    const auto link = dir / "link.csv";
    test::WriteFile(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    // The relative target resolves against the link's own folder. Renaming onto link.csv itself
    // would replace the link and leave real.csv old.
    std::filesystem::create_symlink("real.csv", link);

    ASSERT_EQ(ExportResultToCSVFile(list, link.string(), context), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(ReadFile(real).starts_with("Cert Store Name,"));
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"link.csv", "real.csv"}));
}
#endif

TEST_F(AtomicWrite, LargeAppendsBypassTheBufferInOrder) {
    const auto target = dir / "big.bin";
    std::string expected;
    {
        AtomicFile file(files);
        ASSERT_TRUE(file.Open(target.string()));
        for (int i = 0; i < 5; ++i) {
            // Sizes alternate between 10 bytes and 3 more than the buffer, so each large piece
            // arrives while 10 bytes still wait and must go out first.
            const std::string piece(i % 2 == 0 ? 10 : AtomicFile::kBufferBytes + 3,
                                    static_cast<char>('a' + i));
            file.Append(piece);
            expected += piece;
        }
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadFile(target), expected);
}

// Without Commit the destructor discards the temporary file, and the target name never appears.
TEST_F(AtomicWrite, AnAbandonedFileLeavesNothingBehind) {
    {
        AtomicFile file(files);
        ASSERT_TRUE(file.Open((dir / "never.txt").string()));
        file.Append("never committed");
    }
    EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

} // namespace
} // namespace brackenfold
