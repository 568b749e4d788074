#include "certstore/posix/CertFileDeletion.h"

#include "certstore/posix/AtomicRewrite.h"
#include "certstore/posix/CertFileReader.h"
#include "certstore/posix/Sha256Hasher.h"
#include "certstore/posix/StoreFiles.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace brackenfold {

namespace {

namespace fs = std::filesystem;

bool IsInDirectory(const std::string& path, const std::string& directory) {
    if (directory.empty())
        return false;
    return fs::path(path).parent_path().lexically_normal() ==
           fs::path(directory).lexically_normal();
}

// True when the file still holds, at exactly that range, a certificate with that digest.
bool StillThere(ByteSpan file, const CertLocation& location, const Sha256Digest& fingerprint) {
    CertFileReader reader;
    reader.Start(file);
    CertBlock block;
    Sha256Hasher hasher;
    Sha256Digest digest{};
    while (reader.Next(block)) {
        if (block.offset > location.offset)
            return false;
        if (block.offset == location.offset && block.length == location.length)
            return hasher.Digest(block.der, digest) && digest == fingerprint;
    }
    return false;
}

bool IsWhiteSpace(std::uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

bool OnlyWhiteSpaceOutside(ByteSpan file, ByteRange range) {
    const ByteSpan before = file.first(range.offset);
    const ByteSpan after = file.subspan(range.offset + range.length);
    return std::all_of(before.begin(), before.end(), IsWhiteSpace) &&
           std::all_of(after.begin(), after.end(), IsWhiteSpace);
}

DeleteResult RemoveFile(const std::string& path, const struct stat& original,
                        const PosixFileOps& ops) {
    if (!FileUnchanged(path, original))
        return DeleteResult::Refused;
    if (ops.unlink(path.c_str()) != 0)
        return errno == ENOENT ? DeleteResult::NotFound : DeleteResult::Refused;
    SyncDirectory(fs::path(path).parent_path().string(), ops);
    return DeleteResult::Deleted;
}

} // namespace

DeleteResult DeleteCertificateAt(const CertLocation& location, const Sha256Digest& fingerprint,
                                 const std::string& userDirectory, const PosixFileOps& ops) {
    if (location.readOnly || !IsInDirectory(location.path, userDirectory))
        return DeleteResult::Refused;
    struct stat info {};
    if (::stat(location.path.c_str(), &info) != 0)
        return errno == ENOENT ? DeleteResult::NotFound : DeleteResult::Refused;
    std::vector<std::uint8_t> buffer;
    const auto contents = ReadStoreFile(location.path, ops, buffer);
    if (!contents)
        return DeleteResult::Refused;
    const ByteSpan file(buffer.data(), contents->size);
    if (!StillThere(file, location, fingerprint))
        return DeleteResult::NotFound;
    const ByteRange range{static_cast<std::size_t>(location.offset),
                          static_cast<std::size_t>(location.length)};
    if (OnlyWhiteSpaceOutside(file, range))
        return RemoveFile(location.path, contents->info, ops);
    return RewriteWithout(location.path, file, range, contents->info, ops) ? DeleteResult::Deleted
                                                                           : DeleteResult::Refused;
}

} // namespace brackenfold
