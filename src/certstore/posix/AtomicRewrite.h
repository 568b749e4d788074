#pragma once

#include "certstore/der/DerWalk.h"
#include "certstore/posix/PosixFileOps.h"

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace brackenfold {

// The bytes of a file to cut out when rewriting it.
struct ByteRange {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// A file's new bytes, written beside it, synced and given the old file's owner and mode, that
// take the old file's name only on Commit: until then nothing of the old file has changed,
// and a crash or a full disk leaves the old file or the new one, never a part.
class PreparedRewrite {
public:
    // Writes contents (the old file's bytes) without cuts (in order, not overlapping);
    // original is the old file's state when it was read. nullopt, with no temporary file
    // left, when a step fails.
    [[nodiscard]] static std::optional<PreparedRewrite>
    Prepare(const std::string& path, ByteSpan contents, std::span<const ByteRange> cuts,
            const struct stat& original, const PosixFileOps& ops);

    PreparedRewrite(PreparedRewrite&& other) noexcept;
    PreparedRewrite& operator=(PreparedRewrite&& other) noexcept;
    PreparedRewrite(const PreparedRewrite&) = delete;
    PreparedRewrite& operator=(const PreparedRewrite&) = delete;
    // Removes the temporary file unless it became the file.
    ~PreparedRewrite();

    // Puts the new bytes in place of the file, unless the file changed since it was read.
    [[nodiscard]] bool Commit();

private:
    PreparedRewrite(std::string path, std::string temporary, const struct stat& original,
                    const PosixFileOps& ops);

    std::string m_path;
    std::string m_temporary; // empty once committed or moved from
    struct stat m_original {};
    PosixFileOps m_ops;
};

// Whether the file at path is still the one described by original: another program may have
// changed it since we read it, and its new bytes must not be lost to a change of the old.
[[nodiscard]] bool FileUnchanged(const std::string& path, const struct stat& original);

// Writes all of bytes, going on after short writes.
[[nodiscard]] bool WriteAll(int fd, ByteSpan bytes, const PosixFileOps& ops);

// Makes the entries of directory durable: a file created there, or a rename or unlink
// (which a failure here can no longer undo).
bool SyncDirectory(const std::string& directory, const PosixFileOps& ops);

} // namespace brackenfold
