/*
 * Opens a folder for the user's own files, creating it when missing, and returns it only if the
 * user owns it and no one else has access.
 */
#include "report/PrivateFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace brackenfold {

namespace {

constexpr mode_t kGroupAndOtherBits = 077;

int OpenFolderNoFollow(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// mkdir of every component from the root down; existing ones are left as they are.
bool CreateFolders(const std::filesystem::path& path) {
    std::filesystem::path partial;
    for (const auto& component : path) {
        // For /a/b this makes /, /a and /a/b in turn.
        partial /= component;
        if (::mkdir(partial.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

UniqueFd OpenPrivateFolder(const std::string& path) {
    if (path.empty())
        return {};
    UniqueFd folder(OpenFolderNoFollow(path));
    if (!folder.valid() && errno == ENOENT && CreateFolders(path))
        folder = UniqueFd(OpenFolderNoFollow(path));
    // Owner and mode are read from the open descriptor, so they belong to the very folder that is
    // returned.
    struct stat st {};
    if (!folder.valid() || ::fstat(folder.get(), &st) != 0 || st.st_uid != ::geteuid())
        return {};
    // Mode 0755 leaves 055 here and is tightened; 0700 leaves 0.
    if ((st.st_mode & kGroupAndOtherBits) != 0 && ::fchmod(folder.get(), kPrivateFolderMode) != 0)
        return {};
    return folder;
}

} // namespace brackenfold
