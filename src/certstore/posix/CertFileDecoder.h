#pragma once

#include "certstore/StoreServices.h"
#include "certstore/posix/CertFileReader.h"
#include "certstore/posix/CertificateFields.h"
#include "certstore/posix/PosixFileOps.h"
#include "certstore/posix/Sha256Hasher.h"

#include <atomic>
#include <string>
#include <vector>

namespace brackenfold {

// Turns one store file into the values its rows need. Each thread that decodes owns one:
// it keeps its file buffer and its issuer-name cache from file to file.
class CertFileDecoder {
public:
    explicit CertFileDecoder(const PosixFileOps& ops) : m_ops(ops) {}

    // Appends the file's readable certificates to out, in file order, duplicates included.
    // A file that cannot be read adds none. Stops between two certificates once stop is
    // raised.
    void Decode(const std::string& path, bool readOnly, const std::atomic<bool>& stop,
                std::vector<StoreCertificate>& out);

private:
    PosixFileOps m_ops;
    std::vector<std::uint8_t> m_buffer;
    CertFileReader m_reader;
    CertificateFieldReader m_fields;
    Sha256Hasher m_hasher;
};

} // namespace brackenfold
