#include "certstore/posix/AtomicRewrite.h"

#include "common/UniqueFd.h"

#include <cerrno>
#include <filesystem>

namespace brackenfold {

namespace {

constexpr mode_t kModeBits = 07777;

// Removes the temporary file unless it became the new file.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
    ~TemporaryFile() {
        if (!m_kept)
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return m_path; }
    void Keep() { m_kept = true; }

private:
    std::string m_path;
    bool m_kept = false;
};

bool WriteAll(int fd, ByteSpan bytes, const PosixFileOps& ops) {
    while (!bytes.empty()) {
        const ssize_t written = ops.write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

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

bool WriteTemporary(int fd, ByteSpan contents, ByteRange cut, const struct stat& original,
                    const PosixFileOps& ops) {
    return WriteAll(fd, contents.first(cut.offset), ops) &&
           WriteAll(fd, contents.subspan(cut.offset + cut.length), ops) && ops.fsync(fd) == 0 &&
           KeepOwner(fd, original) && ops.fchmod(fd, original.st_mode & kModeBits) == 0;
}

std::string TemporaryTemplate(const std::filesystem::path& path) {
    return (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
}

} // namespace

bool RewriteWithout(const std::string& path, ByteSpan contents, ByteRange cut,
                    const struct stat& original, const PosixFileOps& ops) {
    if (cut.offset > contents.size() || cut.length > contents.size() - cut.offset)
        return false;
    std::string pattern = TemporaryTemplate(path);
    const int fd = ops.makeTemp(pattern.data());
    if (fd < 0)
        return false;
    TemporaryFile temporary(std::move(pattern));
    const bool written = WriteTemporary(fd, contents, cut, original, ops);
    const bool closed = ops.close(fd) == 0;
    if (!written || !closed || !FileUnchanged(path, original) ||
        ops.rename(temporary.Path().c_str(), path.c_str()) != 0)
        return false;
    temporary.Keep();
    SyncDirectory(std::filesystem::path(path).parent_path().string(), ops);
    return true;
}

bool FileUnchanged(const std::string& path, const struct stat& original) {
    struct stat now {};
    return ::stat(path.c_str(), &now) == 0 && now.st_dev == original.st_dev &&
           now.st_ino == original.st_ino && now.st_size == original.st_size &&
           now.st_mtim.tv_sec == original.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == original.st_mtim.tv_nsec;
}

void SyncDirectory(const std::string& directory, const PosixFileOps& ops) {
    const UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        (void)ops.fsync(fd.get());
}

} // namespace brackenfold
