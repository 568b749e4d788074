#pragma once

#include "common/UniqueFd.h"
#include "report/FileOps.h"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace brackenfold {

// A file that appears whole or not at all. The bytes go to a temporary file in the
// target's folder, which replaces the target only after every write, the sync and the
// close succeeded; on any failure the temporary file is removed and an earlier file of
// the target's name stays as it was. Writes are buffered, so callers may append small
// pieces. After the first failure further appends are ignored and Commit reports it.
//
// A target that already exists and is neither a regular file nor a folder (a device such
// as /dev/stdout, a pipe) cannot be replaced and is written in place.
class AtomicFile {
public:
    // Reports of many rows go out in few large writes: each write costs the file system a
    // fixed amount, which with 64 KiB pieces was a fifth of the time of a large report.
    static constexpr std::size_t kBufferBytes = 1024 * 1024;

    explicit AtomicFile(FileOps& ops);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; false (see Error) when the target cannot be written.
    [[nodiscard]] bool Open(const std::string& target);
    // The same for the file name inside an open folder, created with mode (before the
    // umask). Links and devices are not looked at: the name is replaced whatever it is.
    [[nodiscard]] bool OpenIn(UniqueFd folder, std::string name, mode_t mode);
    void Append(std::string_view bytes);
    // Writes what is buffered, syncs, closes and renames over the target.
    [[nodiscard]] bool Commit();
    // The errno of the first failure, 0 when none.
    int Error() const { return m_error; }

private:
    bool FlushBuffer();
    bool Finish();
    bool Fail();
    void Abandon();

    FileOps& m_ops;
    UniqueFd m_dir;
    int m_fd = -1;
    std::string m_tempName; // inside m_dir; empty when writing in place
    std::string m_targetName;
    std::string m_buffer;
    int m_error = 0;
    bool m_committed = false;
};

} // namespace brackenfold
