#pragma once

#include "certstore/StoreServices.h"
#include "certstore/der/DerWalk.h"
#include "certstore/der/OpenSslHandles.h"

namespace brackenfold {

// SHA-256 with the algorithm fetched once, not once per certificate.
class Sha256Hasher {
public:
    Sha256Hasher();
    [[nodiscard]] bool Digest(ByteSpan bytes, Sha256Digest& digest);

private:
    EvpMdPtr m_md;
    EvpMdCtxPtr m_context;
};

} // namespace brackenfold
