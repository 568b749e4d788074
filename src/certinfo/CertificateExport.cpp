/*
 * Hands a certificate's DER bytes out as PEM text or as a file, and a .pem file gets exactly the
 * text CertificatePem returns.
 */
#include "certinfo/CertificateExport.h"

#include "certstore/CertificateFileName.h"
#include "certstore/der/PemText.h"
#include "report/AtomicFile.h"

#include <string_view>

namespace brackenfold {

std::string ExportFileName(const std::string& subject) {
    return CutCertificateFileName(subject);
}

std::string CertificatePem(std::span<const std::uint8_t> der) {
    return PemCertificate(der);
}

int ExportCertificate(FileOps& ops, const std::string& path, std::span<const std::uint8_t> der,
                      CertificateFileType type) {
    AtomicFile file(ops);
    if (!file.Open(path))
        return file.Error();
    if (type == CertificateFileType::Pem)
        file.Append(CertificatePem(der));
    else
        file.Append(std::string_view(reinterpret_cast<const char*>(der.data()), der.size()));
    // Commit has to come after the whole content is appended; its result decides between 0 and the
    // file's error.
    return file.Commit() ? 0 : file.Error();
}

} // namespace brackenfold
