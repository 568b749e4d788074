#pragma once

#include <filesystem>
#include <vector>

namespace brackenfold {

// Where the user's NSS databases are looked for. A place left empty, or given as a relative
// path, is not searched: resolving it against the working directory would read some other
// folder than the user's.
struct NssSearchPlaces {
    std::filesystem::path home;       // $HOME
    std::filesystem::path dataHome;   // $XDG_DATA_HOME or ~/.local/share
    std::filesystem::path configHome; // $XDG_CONFIG_HOME or ~/.config
};

// The NSS databases to read, as the canonical paths (symlinks resolved) of directories that
// hold a cert9.db; the older cert8.db format is not read. First the shared database
// (~/.pki/nssdb, or $XDG_DATA_HOME/pki/nssdb where the first is not a directory), then the
// Firefox and Thunderbird profiles of every profiles.ini, place by place (the usual folders,
// then the snap and Flatpak ones), each file's [Profile] sections in their order and then
// its [Install] defaults. Each database once, where it was first found, however many ways
// lead to it. Unreadable files, broken entries and symlink loops are passed over; nothing
// throws but std::bad_alloc.
[[nodiscard]] std::vector<std::filesystem::path> FindNssDatabases(const NssSearchPlaces& places);

} // namespace brackenfold
