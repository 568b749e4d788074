#pragma once

#include "certstore/FileTime.h"
#include "certstore/der/DerWalk.h"
#include "certstore/der/OpenSslHandles.h"

#include <optional>

namespace brackenfold {

// Decodes X.509 times (UTCTime for 1950 to 2049, GeneralizedTime up to 9999) to ticks,
// exactly and in UTC: no local time and no time_t on the way.
class DerTimeDecoder {
public:
    // encoding: the whole DER element of a UTCTime or GeneralizedTime.
    [[nodiscard]] std::optional<FileTime> Decode(ByteSpan encoding);

private:
    Asn1TimePtr m_time; // reused from one decode to the next
};

} // namespace brackenfold
