#pragma once

#include <string>

namespace brackenfold {

// What is at a report's target path before it is written.
struct TargetFile {
    std::string path; // a link replaced by what it points to (UTF-8)
    bool exists = false;
    bool folder = false;
    bool regular = false;
    unsigned permissions = 0; // the POSIX mode's permission bits; 0 where there are none
};

// A link is followed, so that the report lands where writing through the link would have
// put it, and the link stays.
[[nodiscard]] TargetFile InspectTarget(const std::string& target);
// False, with errno set, when the existing file may not be written by this user: such a
// file is not silently replaced.
[[nodiscard]] bool MayReplace(const TargetFile& target);
// Gives the new file (open as fd) the permissions of the file it replaces; best effort,
// the new file is readable by its owner either way.
void KeepPermissions(int fd, const TargetFile& target);

} // namespace brackenfold
