#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>

namespace brackenfold {

// The file operations whose failure the store must survive, behind one seam so that each
// can be made to fail in tests (which run as root, where permission bits stop nothing).
// Every member keeps the errno convention of the call it stands for.
struct PosixFileOps {
    int (*openRead)(const char* path) = [](const char* path) {
        return ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    };
    ssize_t (*read)(int fd, void* buffer, size_t size) = ::read;
    int (*makeTemp)(char* pathTemplate) = [](char* pathTemplate) {
        return ::mkostemp(pathTemplate, O_CLOEXEC);
    };
    // A file that must not exist yet, not even as a symbolic link, opened for writing.
    int (*createNew)(const char* path, mode_t mode) = [](const char* path, mode_t mode) {
        return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    };
    ssize_t (*write)(int fd, const void* buffer, size_t size) = ::write;
    int (*fsync)(int fd) = ::fsync;
    int (*fchmod)(int fd, mode_t mode) = ::fchmod;
    int (*close)(int fd) = ::close;
    int (*rename)(const char* from, const char* to) = ::rename;
    int (*unlink)(const char* path) = ::unlink;
};

} // namespace brackenfold
