// The file operations over Windows' own calls. A folder is open as a CRT descriptor of a
// directory handle, so that files are created, renamed and removed in the folder that was
// opened, as openat and renameat do.
#include "report/FileOps.h"

#include "common/Utf8Path.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>

namespace brackenfold {

namespace {

namespace fs = std::filesystem;

int ErrnoFrom(DWORD error) {
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    default:
        return EIO;
    }
}

int FailWith(DWORD error) {
    errno = ErrnoFrom(error);
    return -1;
}

// A CRT descriptor that owns the handle, or -1 (the handle closed).
int DescriptorOf(HANDLE handle, int flags) {
    if (handle == INVALID_HANDLE_VALUE)
        return FailWith(GetLastError());
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

// Where the open folder is now, even if it was renamed since it was opened.
std::optional<fs::path> FolderOf(int dirFd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(dirFd));
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED);
    if (length >= path.size()) {
        path.resize(length);
        length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED);
    }
    if (length == 0 || length >= path.size())
        return std::nullopt;
    path.resize(length);
    return fs::path(path);
}

std::optional<fs::path> InFolder(int dirFd, const char* name) {
    auto folder = FolderOf(dirFd);
    if (!folder) {
        errno = EBADF;
        return std::nullopt;
    }
    return *folder / PathFromUtf8(name);
}

class RealFileOps final : public FileOps {
public:
    int CreateNew(int dirFd, const char* name, mode_t) override {
        const auto path = InFolder(dirFd, name);
        if (!path)
            return -1;
        return DescriptorOf(CreateFileW(path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr),
                            _O_WRONLY | _O_BINARY);
    }
    int OpenExisting(const char* path) override {
        return DescriptorOf(CreateFileW(PathFromUtf8(path).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr),
                            _O_WRONLY | _O_BINARY);
    }
    ssize_t Write(int fd, const void* data, std::size_t size) override {
        return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    }
    int Sync(int fd) override { return _commit(fd); }
    int Close(int fd) override { return _close(fd); }
    int Rename(int dirFd, const char* from, const char* to) override {
        const auto source = InFolder(dirFd, from);
        const auto target = InFolder(dirFd, to);
        if (!source || !target)
            return -1;
        if (!MoveFileExW(source->c_str(), target->c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return FailWith(GetLastError());
        return 0;
    }
    int Remove(int dirFd, const char* name) override {
        const auto path = InFolder(dirFd, name);
        if (!path)
            return -1;
        return DeleteFileW(path->c_str()) ? 0 : FailWith(GetLastError());
    }
};

} // namespace

FileOps& SystemFileOps() {
    static RealFileOps ops;
    return ops;
}

UniqueFd OpenFolderForFiles(const std::string& path) {
    // Others may still create, rename and delete in the folder while it is open.
    HANDLE folder = CreateFileW(PathFromUtf8(path).c_str(), FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return UniqueFd(DescriptorOf(folder, _O_RDONLY));
}

} // namespace brackenfold
