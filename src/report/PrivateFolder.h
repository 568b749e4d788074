#pragma once

#include "common/UniqueFd.h"

#include <string>

namespace brackenfold {

inline constexpr unsigned kPrivateFolderMode = 0700;

// Opens the folder at path, creating it and its missing parents with mode 0700. The last
// component is never followed when it is a symbolic link, and the folder must belong to
// the current user; permissions wider than 0700 are narrowed. Not open on failure.
UniqueFd OpenPrivateFolder(const std::string& path);

} // namespace brackenfold
