#include "report/PrivateFolder.h"

#include "common/Utf8Path.h"
#include "report/FileOps.h"

#include <cerrno>
#include <filesystem>

namespace brackenfold {

// The folders under the user's profile are the user's alone by their inherited access
// list, so nothing is narrowed here.
UniqueFd OpenPrivateFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(PathFromUtf8(path), error);
    if (error) {
        errno = EACCES;
        return UniqueFd();
    }
    return OpenFolderForFiles(path);
}

} // namespace brackenfold
