#pragma once

#include "controls/EnhancedListModel.h"
#include "report/FileOps.h"
#include "report/ReportErrors.h"

#include <filesystem>
#include <string>
#include <vector>

namespace brackenfold::test {

// One row as the scan would add it.
struct RowSpec {
    std::string store;
    std::string subject;
    std::string issuer;
    std::string issueDate;
    std::string expiryDate;
    bool expired = false;
};

// A list set up as the window's, holding the rows in order.
EnhancedListModel MakeList(const std::vector<RowSpec>& rows);

// The three rows of the golden reports: the second is expired.
std::vector<RowSpec> ThreeRows();

// A golden report with the address settings and the banner's file URL path put in.
std::string ReadGolden(const std::string& name, const std::string& bannerUrlPath = {});

class RecordingErrorSink final : public ReportErrorSink {
public:
    std::vector<ReportFailure> failures;
    void ReportFileNotCreated(const ReportFailure& failure) override {
        failures.push_back(failure);
    }
};

// The real file system, except that one operation fails on its nth call (from 1).
class FailingFileOps final : public FileOps {
public:
    enum class Op { None, CreateNew, OpenExisting, Write, Sync, Close, Rename };
    Op failing = Op::None;
    int failOnCall = 1;
    int errorNumber = 5;           // EIO
    std::size_t maxWriteBytes = 0; // nonzero: every write is short, at most this many bytes

    int CreateNew(int dirFd, const char* name, mode_t mode) override;
    int OpenExisting(const char* path) override;
    ssize_t Write(int fd, const void* data, std::size_t size) override;
    int Sync(int fd) override;
    int Close(int fd) override;
    int Rename(int dirFd, const char* from, const char* to) override;
    int Remove(int dirFd, const char* name) override;

private:
    bool ShouldFail(Op op);
    int m_calls = 0;
};

// Names in the folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// Runs a command through the shell with the paths the test made; its exit status and
// standard output.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult RunCommand(const std::string& command);
bool HaveProgram(const std::string& name);
// One word of a RunCommand command, whatever characters it holds.
std::string ShellQuoted(const std::string& word);

// Lower-case hex of bytes, for comparing texts read back by another program.
std::string Hex(std::string_view bytes);

} // namespace brackenfold::test
