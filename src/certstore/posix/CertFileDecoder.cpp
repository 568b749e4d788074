/*
 * Streams one store file through CertFileStream and turns the blocks it yields into
 * StoreCertificate values with fingerprint, fields and location. The stream pulls its bytes
 * through a callback that reads from the open file, so the file stays open throughout the loop.
 */
#include "certstore/posix/CertFileDecoder.h"

#include "certstore/posix/StoreFiles.h"

#include <algorithm>

namespace brackenfold {

void CertFileDecoder::Decode(const std::string& path, bool readOnly, const std::atomic<bool>& stop,
                             std::vector<StoreCertificate>& out) {
    const auto file = OpenStoreFile(path, m_ops);
    if (!file)
        return;
    // Read no further than the size the file had when it was opened and judged.
    auto left = static_cast<std::size_t>(file->info.st_size);
    m_stream.Start([&](std::uint8_t* data, std::size_t size) -> std::optional<std::size_t> {
        if (left == 0) // the end, known without asking the file system again
            return 0;
        // A file of 100 bytes that grows to 150 meanwhile is still read only up to byte 100.
        const auto got = ReadSome(file->fd.get(), m_ops, data, std::min(size, left));
        if (got)
            left -= *got;
        return got;
    });
    const std::size_t before = out.size();
    CertBlock block;
    while (!stop.load(std::memory_order_relaxed) && m_stream.Next(block)) {
        StoreCertificate certificate;
        // A certificate that cannot be hashed or parsed is skipped without giving up the file.
        if (!m_hasher.Digest(block.der, certificate.fingerprint) ||
            !m_fields.Read(block.der, certificate))
            continue;
        certificate.location = {path, block.offset, block.length, readOnly, CertSource::File, {}};
        out.push_back(std::move(certificate));
    }
    // Drops only what this call added; earlier files' entries in out stay.
    if (m_stream.Failed())
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
    m_stream.Finish();
}

} // namespace brackenfold
