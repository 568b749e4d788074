#pragma once

#include "certstore/posix/PosixFileOps.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brackenfold {

// The certificate a scan found at a byte range of a store file (the offset and length of its
// CertBlock): a DER file's leading certificate, or a PEM block of any certificate label, the
// trust settings after a "TRUSTED CERTIFICATE" left out. Only that range is read, and only
// from a file the store walk would read. nullopt when the file is gone, too large now, shorter
// than the range, or the range no longer holds exactly one such block.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadCertificateAt(const std::string& path,
                                                                         std::uint64_t offset,
                                                                         std::uint64_t length,
                                                                         const PosixFileOps& ops);

} // namespace brackenfold
