#pragma once

#include "certstore/der/DerWalk.h"
#include "certstore/posix/PosixFileOps.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brackenfold {

// One item put into the trash: files/<name> holds it, info/<name>.trashinfo says where it
// came from. Its info file is written first and reserves the name. Until Keep, the entry
// takes itself out of the trash again when it goes, but never removes a file that it moved
// in, which may be the only copy of the user's data left.
class TrashEntry {
public:
    TrashEntry(std::filesystem::path file, std::filesystem::path info, const PosixFileOps& ops);
    TrashEntry(TrashEntry&& other) noexcept;
    TrashEntry& operator=(TrashEntry&&) = delete;
    TrashEntry(const TrashEntry&) = delete;
    TrashEntry& operator=(const TrashEntry&) = delete;
    ~TrashEntry();

    const std::filesystem::path& File() const { return m_file; }

    // The item is a copy of bytes, synced: whatever they were cut from stays where it is.
    [[nodiscard]] bool WriteCopy(ByteSpan bytes);
    // Moves the file at from in: a rename, or on another file system a synced copy and then
    // the removal of the original. False, with the original in place, when a step fails.
    [[nodiscard]] bool MoveIn(const std::string& from);
    // Takes a file moved in back to where it came from.
    [[nodiscard]] bool MoveBack(const std::string& to);
    // The deletion is done: the item stays in the trash.
    void Keep() { m_kept = true; }

private:
    enum class Holds { Nothing, Copy, Original };

    std::filesystem::path m_file;
    std::filesystem::path m_info; // empty once moved from
    PosixFileOps m_ops;
    Holds m_holds = Holds::Nothing;
    bool m_kept = false;
};

// The user's home trash, in the freedesktop.org Trash layout, so that
// the desktop's file manager shows what was deleted here and can restore it.
class HomeTrash {
public:
    // root: $XDG_DATA_HOME/Trash.
    HomeTrash(std::filesystem::path root, const PosixFileOps& ops);

    // A new entry for an item that would be restored at originalPath, named wantedName, or
    // wantedName with a number before its extension when that name is taken. Its info file
    // is written and synced. nullopt when the trash cannot be written.
    [[nodiscard]] std::optional<TrashEntry> Reserve(std::string_view wantedName,
                                                    const std::string& originalPath);

private:
    [[nodiscard]] bool MakeFolders() const;
    [[nodiscard]] bool WriteInfo(const std::filesystem::path& info,
                                 const std::string& originalPath) const;

    std::filesystem::path m_root;
    PosixFileOps m_ops;
};

// The info file's text for an item deleted from originalPath at deleted (local time).
[[nodiscard]] std::string TrashInfoText(const std::string& originalPath, std::time_t deleted);

} // namespace brackenfold
