#include "certstore/posix/CertFileRange.h"

#include "certstore/posix/CertFileReader.h"
#include "certstore/posix/StoreFiles.h"

namespace brackenfold {

namespace {

bool ReadExactly(int fd, const PosixFileOps& ops, std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const auto got = ReadSome(fd, ops, data + done, size - done);
        if (!got || *got == 0)
            return false;
        done += *got;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> ReadRange(const std::string& path, std::uint64_t offset,
                                                   std::uint64_t length, const PosixFileOps& ops) {
    // OpenStoreFile refuses a file over kMaxCertFileBytes, so a range inside it is bounded too.
    const auto file = OpenStoreFile(path, ops);
    if (!file || length == 0 || offset > static_cast<std::uint64_t>(file->info.st_size) ||
        length > static_cast<std::uint64_t>(file->info.st_size) - offset)
        return std::nullopt;
    if (::lseek(file->fd.get(), static_cast<off_t>(offset), SEEK_SET) < 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (!ReadExactly(file->fd.get(), ops, bytes.data(), bytes.size()))
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<std::vector<std::uint8_t>> ReadCertificateAt(const std::string& path,
                                                           std::uint64_t offset,
                                                           std::uint64_t length,
                                                           const PosixFileOps& ops) {
    const auto bytes = ReadRange(path, offset, length, ops);
    if (!bytes)
        return std::nullopt;
    // Judged as the scan judged the file: DER when it starts with a whole certificate, else
    // PEM; the block must fill the range, as it did when the scan measured it.
    CertFileReader reader;
    reader.Start(*bytes);
    CertBlock block;
    if (!reader.Next(block) || block.offset != 0 || block.length != bytes->size())
        return std::nullopt;
    return std::vector<std::uint8_t>(block.der.begin(), block.der.end());
}

} // namespace brackenfold
