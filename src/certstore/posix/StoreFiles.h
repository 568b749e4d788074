#pragma once

#include "certstore/posix/PosixFileOps.h"
#include "common/UniqueFd.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brackenfold {

// Larger files are not read: no certificate file comes near it, and a store must not make
// the lister swallow whatever large file landed in it.
inline constexpr std::size_t kMaxCertFileBytes = 16u * 1024 * 1024;

// The names in a directory that may be files (directories, FIFOs, devices and sockets are
// left out when the directory says so), in byte order. Empty when it cannot be read.
[[nodiscard]] std::vector<std::string> ListStoreFileNames(const std::string& directory);

struct OpenedStoreFile {
    UniqueFd fd;
    struct stat info {}; // of the file opened (a symlink's target)
};

// Opens a regular file, or a symlink to one, for reading. Anything else is never opened at
// all: nullopt, as for a file that cannot be opened or is over kMaxCertFileBytes.
[[nodiscard]] std::optional<OpenedStoreFile> OpenStoreFile(const std::string& path,
                                                           const PosixFileOps& ops);

// One read of at most size bytes, retried when interrupted: the count read, 0 at the end.
[[nodiscard]] std::optional<std::size_t> ReadSome(int fd, const PosixFileOps& ops,
                                                  std::uint8_t* data, std::size_t size);

struct FileContents {
    std::size_t size = 0; // bytes read into the buffer
    struct stat info {};  // of the file that was read (a symlink's target)
};

// Reads a file that OpenStoreFile opens whole into buffer (which keeps its capacity from
// file to file). nullopt when it cannot be opened or read.
[[nodiscard]] std::optional<FileContents>
ReadStoreFile(const std::string& path, const PosixFileOps& ops, std::vector<std::uint8_t>& buffer);

} // namespace brackenfold
