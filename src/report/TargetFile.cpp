/*
 * Looks at what lies at a report's target path and carries its permissions over to the file that
 * replaces it, once for Windows and once for POSIX. InspectTarget runs first: it stores the
 * resolved path, which MayReplace then tests, and on POSIX the mode bits that KeepPermissions
 * applies.
 */
#include "report/TargetFile.h"

#include "common/Utf8Path.h"

#include <cerrno>
#include <filesystem>

#if defined(_WIN32)
// windows.h first: the headers below build on its types.
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brackenfold {

namespace {

namespace fs = std::filesystem;

std::string ResolveLink(const std::string& target) {
    std::error_code error;
    const fs::path path = PathFromUtf8(target);
    // symlink_status describes the link itself, where status would describe what it points to. A
    // path that is no link keeps its spelling.
    if (!fs::is_symlink(fs::symlink_status(path, error)))
        return target;
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error ? target : Utf8FromPath(resolved);
}

} // namespace

#if defined(_WIN32)

TargetFile InspectTarget(const std::string& target) {
    TargetFile file;
    file.path = ResolveLink(target);
    std::error_code error;
    const fs::file_status status = fs::status(PathFromUtf8(file.path), error);
    // The three flags come from one query, so they describe the same moment.
    file.exists = fs::exists(status);
    file.folder = fs::is_directory(status);
    file.regular = fs::is_regular_file(status);
    return file;
}

bool MayReplace(const TargetFile& target) {
    const DWORD attributes = GetFileAttributesW(PathFromUtf8(target.path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        // GetFileAttributesW reports errors through GetLastError, so errno is set by hand for
        // callers.
        errno = EACCES;
        return false;
    }
    return true;
}

void KeepPermissions(int, const TargetFile&) {}

#else

TargetFile InspectTarget(const std::string& target) {
    TargetFile file;
    file.path = ResolveLink(target);
    struct stat st {};
    file.exists = ::stat(file.path.c_str(), &st) == 0;
    file.folder = file.exists && S_ISDIR(st.st_mode);
    file.regular = file.exists && S_ISREG(st.st_mode);
    // 07777 drops the file type bits: a mode of 0100644 is kept as 0644.
    file.permissions = file.exists ? st.st_mode & 07777 : 0;
    return file;
}

bool MayReplace(const TargetFile& target) {
    return ::access(target.path.c_str(), W_OK) == 0;
}

// Works on the descriptor, so neither the file's name nor the umask matters.
void KeepPermissions(int fd, const TargetFile& target) {
    (void)::fchmod(fd, static_cast<mode_t>(target.permissions));
}

#endif

} // namespace brackenfold
