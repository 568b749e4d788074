/*
 * Writes a regular file through a temporary one in the same folder, renamed over the target only
 * on commit, so a failed write leaves the old content in place. Open picks the route, Append
 * buffers, Commit flushes, syncs, closes and renames, and destruction without a commit removes the
 * temporary. The first error stays in m_error and turns later appends into no-ops. An existing
 * target that is not a regular file is written directly, marked by an empty m_tempName.
 */
#include "report/AtomicFile.h"

#include "common/Utf8Path.h"
#include "report/TargetFile.h"
#include "report/TempName.h"

#include <cerrno>
#include <filesystem>

namespace brackenfold {

namespace {

constexpr mode_t kNewFileMode = 0666; // narrowed by the umask, as any new file is
constexpr std::string_view kTempPrefix = ".brackenfold-";

} // namespace

AtomicFile::AtomicFile(FileOps& ops) : m_ops(ops) {}

AtomicFile::~AtomicFile() {
    if (!m_committed)
        Abandon();
}

// Keeps the first error, so that later failures cannot hide the cause; EIO stands in when errno is
// 0.
bool AtomicFile::Fail() {
    if (m_error == 0)
        m_error = errno != 0 ? errno : EIO;
    return false;
}

bool AtomicFile::Open(const std::string& target) {
    const TargetFile existing = InspectTarget(target);
    if (existing.folder) {
        errno = EISDIR;
        return Fail();
    }
    if (existing.exists && !existing.regular) {
        m_fd = m_ops.OpenExisting(existing.path.c_str());
        return m_fd >= 0 || Fail();
    }
    if (existing.exists && !MayReplace(existing))
        return Fail();
    const std::filesystem::path path = PathFromUtf8(existing.path);
    const auto folder = path.parent_path();
    UniqueFd dir(OpenFolderForFiles(folder.empty() ? "." : Utf8FromPath(folder)));
    if (!dir.valid())
        return Fail();
    if (!OpenIn(std::move(dir), Utf8FromPath(path.filename()), kNewFileMode))
        return false;
    if (existing.exists)
        KeepPermissions(m_fd, existing);
    return true;
}

bool AtomicFile::OpenIn(UniqueFd folder, std::string name, mode_t mode) {
    // Held until the end, so that creating, renaming and removing all act on this folder even if
    // its path changes.
    m_dir = std::move(folder);
    m_targetName = std::move(name);
    if (m_targetName.empty()) {
        errno = EISDIR;
        return Fail();
    }
    // Another name is tried only when the last one was taken; any other error ends the attempts at
    // once.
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
    // Flushing first keeps the bytes in order, since a piece of kBufferBytes or more bypasses the
    // buffer.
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
    // Comes after a successful sync and close, so the target's name never passes to data still
    // unwritten.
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
