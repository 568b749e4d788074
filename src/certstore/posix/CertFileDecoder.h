#pragma once

#include "certstore/StoreServices.h"
#include "certstore/der/CertificateFields.h"
#include "certstore/der/Sha256Hasher.h"
#include "certstore/posix/CertFileStream.h"
#include "certstore/posix/PosixFileOps.h"

#include <atomic>
#include <string>
#include <vector>

namespace brackenfold {

// Turns one store file into the values its rows need, reading it as a stream. Each thread
// that decodes owns one: it keeps its buffers and its issuer-name cache from file to file.
class CertFileDecoder {
public:
    explicit CertFileDecoder(const PosixFileOps& ops) : m_ops(ops) {}

    // Appends the file's readable certificates to out, in file order, duplicates included.
    // A file that cannot be read to its end adds none. Stops between two certificates once stop is
    // raised.
    void Decode(const std::string& path, bool readOnly, const std::atomic<bool>& stop,
                std::vector<StoreCertificate>& out);

private:
    PosixFileOps m_ops;
    CertFileStream m_stream;
    CertificateFieldReader m_fields;
    Sha256Hasher m_hasher;
};

} // namespace brackenfold
