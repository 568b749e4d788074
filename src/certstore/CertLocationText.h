#pragma once

#include "certstore/StoreServices.h"

#include <optional>
#include <string>
#include <string_view>

namespace brackenfold {

// A certificate's location as one cell of text, so that a row keeps where its certificate
// came from through sorts and deletions like any other cell. Any byte may stand in the
// path and the nickname.
[[nodiscard]] std::string EncodeLocation(const CertLocation& location);
// nullopt for text that EncodeLocation did not make.
[[nodiscard]] std::optional<CertLocation> DecodeLocation(std::string_view text);

// The validity period as one cell: both ends in ticks.
[[nodiscard]] std::string EncodeValidity(FileTime notBefore, FileTime notAfter);
[[nodiscard]] bool DecodeValidity(std::string_view text, FileTime& notBefore, FileTime& notAfter);

// The digest of a row's fingerprint cell (FingerprintHex); nullopt for any other text.
[[nodiscard]] std::optional<Sha256Digest> DigestFromHex(std::string_view hex);

} // namespace brackenfold
