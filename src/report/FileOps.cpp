/*
 * Backs the FileOps interface with POSIX calls and adds a write loop that works over any
 * implementation of it. The POSIX part is left out on Windows, while WriteAll is built on both.
 */
#include "report/FileOps.h"

#include <cerrno>

#if !defined(_WIN32)
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

namespace brackenfold {

#if !defined(_WIN32)
namespace {

class RealFileOps final : public FileOps {
public:
    int CreateNew(int dirFd, const char* name, mode_t mode) override {
        return ::openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    }
    int OpenExisting(const char* path) override {
        return ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    ssize_t Write(int fd, const void* data, std::size_t size) override {
        return ::write(fd, data, size);
    }
    int Sync(int fd) override { return ::fsync(fd); }
    int Close(int fd) override { return ::close(fd); }
    int Rename(int dirFd, const char* from, const char* to) override {
        return ::renameat(dirFd, from, dirFd, to);
    }
    int Remove(int dirFd, const char* name) override { return ::unlinkat(dirFd, name, 0); }
};

} // namespace

FileOps& SystemFileOps() {
    static RealFileOps ops;
    return ops;
}

UniqueFd OpenFolderForFiles(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}
#endif

// Each pass moves on by what was really written: if 10 bytes are asked for and 4 go out, the next
// call gets the last 6. A size of 0 succeeds without a call.
bool WriteAll(FileOps& ops, int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ops.Write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write of nothing sets no errno and could repeat forever, so it becomes an error.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace brackenfold
