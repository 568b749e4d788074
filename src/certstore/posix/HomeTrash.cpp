/*
 * Puts files into a trash folder whose "files" and "info" subfolders hold each item and its
 * description. Reserve claims a name by writing the info file first, and the TrashEntry it returns
 * is then filled with a copy or with the moved original. The entry tracks what it holds, so that
 * dropping it unkept removes a copy and its info file but leaves a moved original in place with
 * the record of where it came from.
 */
#include "certstore/posix/HomeTrash.h"

#include "certstore/posix/AtomicRewrite.h"
#include "certstore/posix/StoreFiles.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <utility>

namespace brackenfold {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kInfoMode = 0600;
constexpr mode_t kModeBits = 07777;
constexpr std::string_view kInfoSuffix = ".trashinfo";
// Enough numbered names for any trash; a name still taken after them all is a trash that
// something else fills as fast as we look.
constexpr int kMaxNameAttempts = 10000;
constexpr std::size_t kCopyChunk = 64 * 1024;

// lstat does not follow links, so a symbolic link to a folder is refused here.
bool IsFolder(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// EEXIST says only that something has the name, perhaps a file or a link, hence the second check
// even after mkdir fails.
bool MakeFolder(const fs::path& path) {
    return (::mkdir(path.c_str(), kPrivateMode) == 0 || errno == EEXIST) && IsFolder(path);
}

// Only ENOENT proves the name free. A dangling link still occupies it, and an error such as denied
// access leaves the answer unknown, so both count as taken.
bool NameIsFree(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// "name.pem", then "name.2.pem", "name.3.pem": the extension stays, so the file manager
// still knows the item's type.
std::string NumberedName(std::string_view wanted, int number) {
    if (number == 1)
        return std::string(wanted);
    // Only the last extension moves behind the number: "ca.tar.gz" with 2 gives "ca.tar.2.gz", and
    // ".pem", which has no extension by these rules, gives ".pem.2".
    const fs::path path(wanted);
    return path.stem().string() + "." + std::to_string(number) + path.extension().string();
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~' || c == '/';
}

// The path's bytes, escaped as in URLs, as the Path key holds them.
std::string EscapePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    // The unsigned type keeps the shift and the table index below in range for bytes above 0x7f. A
    // space becomes "%20", and the two UTF-8 bytes of "é" become "%C3%A9".
    for (const unsigned char c : path) {
        if (IsUnreserved(c)) {
            escaped += static_cast<char>(c);
            continue;
        }
        escaped += '%';
        escaped += kHex[c >> 4];
        escaped += kHex[c & 0x0f];
    }
    return escaped;
}

bool WriteNewFile(const fs::path& path, ByteSpan bytes, mode_t mode, const PosixFileOps& ops) {
    const int fd = ops.createNew(path.c_str(), mode);
    if (fd < 0)
        return false;
    // A write error may surface only at fsync or close, so both results count. The close stands
    // apart from this condition so that the descriptor is released even after a failed write.
    const bool written = WriteAll(fd, bytes, ops) && ops.fsync(fd) == 0;
    const bool closed = ops.close(fd) == 0;
    if (written && closed)
        return true;
    ::unlink(path.c_str());
    return false;
}

bool CopyContents(int from, int to, const PosixFileOps& ops) {
    std::array<std::uint8_t, kCopyChunk> chunk{};
    while (true) {
        const auto count = ReadSome(from, ops, chunk.data(), chunk.size());
        if (!count)
            return false;
        if (*count == 0)
            return true;
        if (!WriteAll(to, ByteSpan(chunk.data(), *count), ops))
            return false;
    }
}

// A synced copy of the file at from, with its mode, at to, which must not exist yet.
bool CopyFile(const std::string& from, const fs::path& to, const PosixFileOps& ops) {
    const UniqueFd source(ops.openRead(from.c_str()));
    struct stat info {};
    // Asking the open descriptor rather than the path gives the mode of the very file being
    // copied, even if the path is replaced meanwhile.
    if (!source.valid() || ::fstat(source.get(), &info) != 0)
        return false;
    // st_mode also carries the file type, which the mask removes: 0100644 becomes 0644.
    const int fd = ops.createNew(to.c_str(), info.st_mode & kModeBits);
    if (fd < 0)
        return false;
    const bool copied = CopyContents(source.get(), fd, ops) && ops.fsync(fd) == 0;
    const bool closed = ops.close(fd) == 0;
    if (copied && closed)
        return true;
    ::unlink(to.c_str());
    return false;
}

// A rename where both places share a file system; elsewhere a copy, and the original goes
// only once the copy is safe, so one of the two always exists.
bool MoveFile(const std::string& from, const fs::path& to, const PosixFileOps& ops) {
    if (ops.rename(from.c_str(), to.c_str()) == 0)
        return true;
    // errno still comes from the rename here. Only EXDEV, meaning two file systems, leads to a
    // copy; any other error is final.
    if (errno != EXDEV || !CopyFile(from, to, ops))
        return false;
    // If the original cannot be removed, the copy is withdrawn, so a failed move leaves the file
    // where it was.
    if (ops.unlink(from.c_str()) == 0)
        return true;
    ::unlink(to.c_str());
    return false;
}

} // namespace

std::string TrashInfoText(const std::string& originalPath, std::time_t deleted) {
    std::tm local{};
    ::localtime_r(&deleted, &local);
    // With a four-digit year the date takes 19 characters and a terminator, which fit.
    std::array<char, 32> date{};
    std::strftime(date.data(), date.size(), "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + EscapePath(originalPath) + "\nDeletionDate=" + date.data() +
           "\n";
}

TrashEntry::TrashEntry(fs::path file, fs::path info, const PosixFileOps& ops)
    : m_file(std::move(file)), m_info(std::move(info)), m_ops(ops) {}

// The exchange leaves the other entry's m_info empty, which its destructor takes as nothing to
// clean up. Without it, destroying the moved-from entry would delete the info file this one now
// owns.
TrashEntry::TrashEntry(TrashEntry&& other) noexcept
    : m_file(std::move(other.m_file)), m_info(std::exchange(other.m_info, {})), m_ops(other.m_ops),
      m_holds(other.m_holds), m_kept(other.m_kept) {}

TrashEntry::~TrashEntry() {
    if (m_kept || m_info.empty() || m_holds == Holds::Original)
        return;
    // The copy goes before its info file, so an interruption between the two does not leave a copy
    // without a description.
    if (m_holds == Holds::Copy)
        ::unlink(m_file.c_str());
    ::unlink(m_info.c_str());
}

bool TrashEntry::WriteCopy(ByteSpan bytes) {
    if (m_holds != Holds::Nothing || !WriteNewFile(m_file, bytes, kInfoMode, m_ops))
        return false;
    // Set before the directory is synced: if that sync fails, the destructor still knows there is
    // a copy to remove.
    m_holds = Holds::Copy;
    return SyncDirectory(m_file.parent_path().string(), m_ops);
}

bool TrashEntry::MoveIn(const std::string& from) {
    if (m_holds != Holds::Nothing || !MoveFile(from, m_file, m_ops))
        return false;
    m_holds = Holds::Original;
    return true;
}

bool TrashEntry::MoveBack(const std::string& to) {
    if (m_holds != Holds::Original || !MoveFile(m_file.string(), to, m_ops))
        return false;
    // With the original back in place, the destructor has only the info file left to remove.
    m_holds = Holds::Nothing;
    return true;
}

HomeTrash::HomeTrash(fs::path root, const PosixFileOps& ops)
    : m_root(std::move(root)), m_ops(ops) {}

std::optional<TrashEntry> HomeTrash::Reserve(std::string_view wantedName,
                                             const std::string& originalPath) {
    if (m_root.empty() || wantedName.empty() || !MakeFolders())
        return std::nullopt;
    for (int number = 1; number <= kMaxNameAttempts; ++number) {
        const std::string name = NumberedName(wantedName, number);
        const fs::path info = m_root / "info" / (name + std::string(kInfoSuffix));
        const fs::path file = m_root / "files" / name;
        // The info file alone would not reveal an item in "files" that has lost its description,
        // so both names must be free.
        if (!NameIsFree(file) || !NameIsFree(info))
            continue;
        if (!WriteInfo(info, originalPath)) {
            if (errno == EEXIST)
                continue; // taken between the look and the write
            return std::nullopt;
        }
        return TrashEntry(file, info, m_ops);
    }
    return std::nullopt;
}

bool HomeTrash::MakeFolders() const {
    std::error_code ignored;
    // A failure here needs no handling of its own: without the parent, making the root fails next
    // and Reserve gives up.
    fs::create_directories(m_root.parent_path(), ignored);
    return MakeFolder(m_root) && MakeFolder(m_root / "files") && MakeFolder(m_root / "info");
}

// Created exclusively: the info file is what reserves the name against other programs.
bool HomeTrash::WriteInfo(const fs::path& info, const std::string& originalPath) const {
    const std::string text = TrashInfoText(originalPath, std::time(nullptr));
    const ByteSpan bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (!WriteNewFile(info, bytes, kInfoMode, m_ops))
        return false;
    // A reservation whose directory entry could not be synced is taken back, so that a failure
    // leaves no info file without an item.
    if (SyncDirectory(info.parent_path().string(), m_ops))
        return true;
    ::unlink(info.c_str());
    return false;
}

} // namespace brackenfold
