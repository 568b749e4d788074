/*
 * Replaces a file's bytes by way of a temporary file in the same directory. Prepare checks the
 * cuts, writes what remains, syncs it and sets owner and mode; Commit then renames the result over
 * the old file if that still matches the state recorded when it was read. The temporary's name is
 * the ownership mark: while m_temporary is not empty, the object unlinks that file when it is
 * destroyed or assigned to. System calls that go through PosixFileOps can be replaced by the
 * caller; stat, fchown, unlink and open are called directly.
 */
#include "certstore/posix/AtomicRewrite.h"

#include "common/UniqueFd.h"

#include <cerrno>
#include <filesystem>
#include <utility>

namespace brackenfold {

namespace {

constexpr mode_t kModeBits = 07777;

// The new file keeps the old one's owner where we may set it (as root); where we may not,
// the rewrite is refused rather than leave the file with another owner.
bool KeepOwner(int fd, const struct stat& original) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_uid == original.st_uid && now.st_gid == original.st_gid)
        return true;
    return ::fchown(fd, original.st_uid, original.st_gid) == 0;
}

// Copies the gaps between the cuts. With 100 bytes and cuts {10, 20} and {50, 5} it writes bytes
// 0-9, 30-49 and 55-99. A cut that starts before the end of the previous one fails; cuts that
// touch are fine, as the gap is then empty. The ranges must have passed CutsFit, since subspan
// does not check its bounds.
bool WriteWithout(int fd, ByteSpan contents, std::span<const ByteRange> cuts,
                  const PosixFileOps& ops) {
    std::size_t from = 0;
    for (const ByteRange& cut : cuts) {
        if (cut.offset < from || !WriteAll(fd, contents.subspan(from, cut.offset - from), ops))
            return false;
        from = cut.offset + cut.length;
    }
    return WriteAll(fd, contents.subspan(from), ops);
}

// The mode is set after the owner because a change of owner can clear the set-user-ID and
// set-group-ID bits.
bool WriteTemporary(int fd, ByteSpan contents, std::span<const ByteRange> cuts,
                    const struct stat& original, const PosixFileOps& ops) {
    return WriteWithout(fd, contents, cuts, ops) && ops.fsync(fd) == 0 && KeepOwner(fd, original) &&
           ops.fchmod(fd, original.st_mode & kModeBits) == 0;
}

// Compares by subtraction, as offset + length could wrap around for huge values and appear to fit.
bool CutsFit(ByteSpan contents, std::span<const ByteRange> cuts) {
    for (const ByteRange& cut : cuts) {
        if (cut.offset > contents.size() || cut.length > contents.size() - cut.offset)
            return false;
    }
    return true;
}

// For "/a/b.pem" this gives "/a/.b.pem.XXXXXX". It stays in the same directory because rename
// cannot cross file systems.
std::string TemporaryTemplate(const std::filesystem::path& path) {
    return (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
}

} // namespace

std::optional<PreparedRewrite> PreparedRewrite::Prepare(const std::string& path, ByteSpan contents,
                                                        std::span<const ByteRange> cuts,
                                                        const struct stat& original,
                                                        const PosixFileOps& ops) {
    if (!CutsFit(contents, cuts))
        return std::nullopt;
    std::string pattern = TemporaryTemplate(path);
    const int fd = ops.makeTemp(pattern.data());
    if (fd < 0)
        return std::nullopt;
    // Takes charge of the temporary file before anything is written, so that the early return
    // below removes it.
    PreparedRewrite rewrite(path, std::move(pattern), original, ops);
    const bool written = WriteTemporary(fd, contents, cuts, original, ops);
    // Closed even when writing failed, and checked because close can report a late write error.
    const bool closed = ops.close(fd) == 0;
    if (!written || !closed)
        return std::nullopt;
    return rewrite;
}

PreparedRewrite::PreparedRewrite(std::string path, std::string temporary,
                                 const struct stat& original, const PosixFileOps& ops)
    : m_path(std::move(path)), m_temporary(std::move(temporary)), m_original(original), m_ops(ops) {
}

// The exchange leaves the source's name surely empty, which a plain string move does not promise;
// otherwise its destructor would unlink a file that now belongs to this object.
PreparedRewrite::PreparedRewrite(PreparedRewrite&& other) noexcept
    : m_path(std::move(other.m_path)), m_temporary(std::exchange(other.m_temporary, {})),
      m_original(other.m_original), m_ops(other.m_ops) {}

PreparedRewrite& PreparedRewrite::operator=(PreparedRewrite&& other) noexcept {
    if (this != &other) {
        if (!m_temporary.empty())
            ::unlink(m_temporary.c_str());
        m_path = std::move(other.m_path);
        m_temporary = std::exchange(other.m_temporary, {});
        m_original = other.m_original;
        m_ops = other.m_ops;
    }
    return *this;
}

PreparedRewrite::~PreparedRewrite() {
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

// Works once: a second call finds no temporary and returns false. After a failed check or rename
// the name is kept, so the destructor still removes the temporary.
bool PreparedRewrite::Commit() {
    if (m_temporary.empty() || !FileUnchanged(m_path, m_original) ||
        m_ops.rename(m_temporary.c_str(), m_path.c_str()) != 0)
        return false;
    m_temporary.clear();
    return true;
}

bool WriteAll(int fd, ByteSpan bytes, const PosixFileOps& ops) {
    while (!bytes.empty()) {
        const ssize_t written = ops.write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure too, or the loop could spin forever.
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Device and inode tell a file that was replaced under the same name, size and modification time
// one that was edited in place. A missing file counts as changed.
bool FileUnchanged(const std::string& path, const struct stat& original) {
    struct stat now {};
    return ::stat(path.c_str(), &now) == 0 && now.st_dev == original.st_dev &&
           now.st_ino == original.st_ino && now.st_size == original.st_size &&
           now.st_mtim.tv_sec == original.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == original.st_mtim.tv_nsec;
}

bool SyncDirectory(const std::string& directory, const PosixFileOps& ops) {
    const UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.valid() && ops.fsync(fd.get()) == 0;
}

} // namespace brackenfold
