#pragma once

#include "common/UniqueFd.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace brackenfold {

// The file operations a report or banner write can fail in. Writers go through this so
// that tests can make each of them fail in turn; each returns what its POSIX namesake
// returns and sets errno the same way.
class FileOps {
public:
    virtual ~FileOps() = default;
    // openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode).
    [[nodiscard]] virtual int CreateNew(int dirFd, const char* name, mode_t mode) = 0;
    // open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC): an existing device or pipe.
    [[nodiscard]] virtual int OpenExisting(const char* path) = 0;
    [[nodiscard]] virtual ssize_t Write(int fd, const void* data, std::size_t size) = 0;
    [[nodiscard]] virtual int Sync(int fd) = 0;
    [[nodiscard]] virtual int Close(int fd) = 0;
    // renameat within one folder.
    [[nodiscard]] virtual int Rename(int dirFd, const char* from, const char* to) = 0;
    virtual int Remove(int dirFd, const char* name) = 0;
};

// The real file system.
FileOps& SystemFileOps();

// The folder at path (UTF-8), open as the dirFd that CreateNew, Rename and Remove take;
// not valid, with errno set, when it cannot be opened.
[[nodiscard]] UniqueFd OpenFolderForFiles(const std::string& path);

// Writes all bytes, resuming after short writes and interruptions. False with errno set
// on the first failure.
[[nodiscard]] bool WriteAll(FileOps& ops, int fd, const void* data, std::size_t size);

} // namespace brackenfold
