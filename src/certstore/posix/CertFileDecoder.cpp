#include "certstore/posix/CertFileDecoder.h"

#include "certstore/posix/StoreFiles.h"

namespace brackenfold {

void CertFileDecoder::Decode(const std::string& path, bool readOnly, const std::atomic<bool>& stop,
                             std::vector<StoreCertificate>& out) {
    const auto contents = ReadStoreFile(path, m_ops, m_buffer);
    if (!contents)
        return;
    m_reader.Start(ByteSpan(m_buffer.data(), contents->size));
    CertBlock block;
    while (!stop.load(std::memory_order_relaxed) && m_reader.Next(block)) {
        StoreCertificate certificate;
        if (!m_hasher.Digest(block.der, certificate.fingerprint) ||
            !m_fields.Read(block.der, certificate))
            continue;
        certificate.location = {path, block.offset, block.length, readOnly};
        out.push_back(std::move(certificate));
    }
}

} // namespace brackenfold
