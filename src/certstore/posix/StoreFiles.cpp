/*
 * Lists the names in a store directory and opens or reads single certificate files, refusing what
 * is not a regular file within the size limit. ReadStoreFile goes through OpenStoreFile and then
 * ReadAll, which loops over ReadSome. Opening and reading go through PosixFileOps, while listing
 * and stat calls go straight to the system. A failure comes back as nullopt, or as an empty list
 * from the listing.
 */
#include "certstore/posix/StoreFiles.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace brackenfold {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// DT_LNK and DT_UNKNOWN count as possible files: a link may lead to a regular file, and some file
// systems report no type at all. OpenStoreFile settles those cases with stat.
bool MayBeFile(const dirent& entry) {
    switch (entry.d_type) {
    case DT_DIR:
    case DT_FIFO:
    case DT_CHR:
    case DT_BLK:
    case DT_SOCK:
        return false;
    default:
        return true;
    }
}

// The limit is inclusive: a file of 16777216 bytes passes, one byte more does not.
bool IsReadableRegular(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_size >= 0 &&
           static_cast<std::uint64_t>(info.st_size) <= kMaxCertFileBytes;
}

// An inode number is unique only within its device, so both must match.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<std::size_t> ReadAll(int fd, const PosixFileOps& ops, std::uint8_t* data,
                                   std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const auto got = ReadSome(fd, ops, data + done, size - done);
        if (!got)
            return std::nullopt;
        // The file shrank after its size was taken: the shorter count is returned, not a failure.
        if (*got == 0)
            break;
        done += *got;
    }
    return done;
}

} // namespace

std::vector<std::string> ListStoreFileNames(const std::string& directory) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && MayBeFile(*entry))
            names.emplace_back(name);
    }
    // readdir promises no order, so without the sort the rows could change places between runs.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<OpenedStoreFile> OpenStoreFile(const std::string& path, const PosixFileOps& ops) {
    // Checked before opening, so that a FIFO or a device is never opened at all, and again
    // on the open descriptor, in case the name was swapped in between.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0 || !IsReadableRegular(before))
        return std::nullopt;
    OpenedStoreFile file{UniqueFd(ops.openRead(path.c_str()))};
    if (!file.fd.valid())
        return std::nullopt;
    if (::fstat(file.fd.get(), &file.info) != 0 || !IsReadableRegular(file.info) ||
        !SameFile(before, file.info))
        return std::nullopt;
    return file;
}

std::optional<std::size_t> ReadSome(int fd, const PosixFileOps& ops, std::uint8_t* data,
                                    std::size_t size) {
    while (true) {
        const ssize_t got = ops.read(fd, data, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return std::nullopt;
    }
}

std::optional<FileContents> ReadStoreFile(const std::string& path, const PosixFileOps& ops,
                                          std::vector<std::uint8_t>& buffer) {
    const auto file = OpenStoreFile(path, ops);
    if (!file)
        return std::nullopt;
    const auto size = static_cast<std::size_t>(file->info.st_size);
    // The buffer only grows. After a file of 5000 bytes, one of 3000 leaves 2000 old bytes behind
    // it, so callers must go by FileContents::size and not by buffer.size().
    if (buffer.size() < size)
        buffer.resize(size);
    const auto read = ReadAll(file->fd.get(), ops, buffer.data(), size);
    if (!read)
        return std::nullopt;
    return FileContents{*read, file->info};
}

} // namespace brackenfold
