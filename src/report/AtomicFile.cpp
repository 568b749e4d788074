#include "report/AtomicFile.h"

#include "report/TempName.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace brackenfold {

namespace {

constexpr mode_t kNewFileMode = 0666; // narrowed by the umask, as any new file is
constexpr mode_t kPermissionBits = 07777;
constexpr std::string_view kTempPrefix = ".brackenfold-";

// A link is replaced by what it points to, so that the report lands where writing
// through the link would have put it, and the link stays.
std::string ResolveLink(const std::string& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return target;
    std::error_code ec;
    const auto resolved = std::filesystem::weakly_canonical(target, ec);
    return ec ? target : resolved.string();
}

} // namespace

AtomicFile::AtomicFile(FileOps& ops) : m_ops(ops) {}

AtomicFile::~AtomicFile() {
    if (!m_committed)
        Abandon();
}

bool AtomicFile::Fail() {
    if (m_error == 0)
        m_error = errno != 0 ? errno : EIO;
    return false;
}

bool AtomicFile::Open(const std::string& target) {
    const std::string resolved = ResolveLink(target);
    struct stat st {};
    const bool exists = ::stat(resolved.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return Fail();
    }
    if (exists && !S_ISREG(st.st_mode)) {
        m_fd = m_ops.OpenExisting(resolved.c_str());
        return m_fd >= 0 || Fail();
    }
    // A file that could not be opened for writing is not silently replaced.
    if (exists && ::access(resolved.c_str(), W_OK) != 0)
        return Fail();
    const std::filesystem::path path(resolved);
    const auto folder = path.parent_path();
    UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return Fail();
    if (!OpenIn(std::move(dir), path.filename().string(), kNewFileMode))
        return false;
    // The replacement keeps the permissions of the report it replaces; best effort only,
    // the new file is readable by its owner either way.
    if (exists)
        (void)::fchmod(m_fd, st.st_mode & kPermissionBits);
    return true;
}

bool AtomicFile::OpenIn(UniqueFd folder, std::string name, mode_t mode) {
    m_dir = std::move(folder);
    m_targetName = std::move(name);
    if (m_targetName.empty()) {
        errno = EISDIR;
        return Fail();
    }
    for (int attempt = 0; attempt < kTempNameAttempts && m_fd < 0; ++attempt) {
        std::string temp = MakeTempName(kTempPrefix);
        m_fd = m_ops.CreateNew(m_dir.get(), temp.c_str(), mode);
        if (m_fd >= 0)
            m_tempName = std::move(temp);
        else if (errno != EEXIST)
            return Fail();
    }
    if (m_fd < 0)
        return Fail();
    m_buffer.reserve(kBufferBytes);
    return true;
}

void AtomicFile::Append(std::string_view bytes) {
    if (m_error != 0 || m_fd < 0)
        return;
    if (m_buffer.size() + bytes.size() > kBufferBytes && !FlushBuffer())
        return;
    if (bytes.size() >= kBufferBytes) {
        if (!WriteAll(m_ops, m_fd, bytes.data(), bytes.size()))
            Fail();
        return;
    }
    m_buffer.append(bytes);
}

bool AtomicFile::FlushBuffer() {
    if (!WriteAll(m_ops, m_fd, m_buffer.data(), m_buffer.size()))
        return Fail();
    m_buffer.clear();
    return true;
}

bool AtomicFile::Commit() {
    if (!Finish()) {
        Fail();
        Abandon();
        return false;
    }
    m_committed = true;
    return true;
}

bool AtomicFile::Finish() {
    if (m_error != 0 || m_fd < 0 || !FlushBuffer())
        return false;
    const bool inPlace = m_tempName.empty();
    // Devices and pipes have nothing to sync, and many refuse to.
    if (!inPlace && m_ops.Sync(m_fd) != 0)
        return false;
    const int fd = m_fd;
    m_fd = -1; // released even when close reports an error
    if (m_ops.Close(fd) != 0)
        return false;
    if (inPlace)
        return true;
    if (m_ops.Rename(m_dir.get(), m_tempName.c_str(), m_targetName.c_str()) != 0)
        return false;
    m_tempName.clear();
    return true;
}

void AtomicFile::Abandon() {
    if (m_fd >= 0)
        (void)m_ops.Close(m_fd);
    m_fd = -1;
    if (!m_tempName.empty())
        m_ops.Remove(m_dir.get(), m_tempName.c_str());
    m_tempName.clear();
}

} // namespace brackenfold
