#pragma once

#include "certstore/posix/DerWalk.h"
#include "certstore/posix/PosixFileOps.h"

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace brackenfold {

// The bytes of a file to cut out when rewriting it.
struct ByteRange {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Replaces the file at path, whose bytes were contents and whose state was original, with
// the same bytes minus cut. The new file is written beside it, synced and given the old
// mode before it takes the old one's name, so that a crash or a full disk leaves either the
// old file or the new one, never a part. False, with the file as it was and no temporary
// file left, when any step fails or the file changed since it was read.
[[nodiscard]] bool RewriteWithout(const std::string& path, ByteSpan contents, ByteRange cut,
                                  const struct stat& original, const PosixFileOps& ops);

// Whether the file at path is still the one described by original: another program may have
// changed it since we read it, and its new bytes must not be lost to a change of the old.
[[nodiscard]] bool FileUnchanged(const std::string& path, const struct stat& original);

// Makes a rename or unlink in directory durable; a failure here cannot be undone any more.
void SyncDirectory(const std::string& directory, const PosixFileOps& ops);

} // namespace brackenfold
