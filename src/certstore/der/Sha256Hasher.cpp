/*
 * Computes SHA-256 digests with one fetched algorithm and one context, both reused from call to
 * call.
 */
#include "certstore/der/Sha256Hasher.h"

namespace brackenfold {

Sha256Hasher::Sha256Hasher()
    : m_md(EVP_MD_fetch(nullptr, "SHA256", nullptr)), m_context(EVP_MD_CTX_new()) {}

// A failed fetch or allocation in the constructor shows up here, as false.
bool Sha256Hasher::Digest(ByteSpan bytes, Sha256Digest& digest) {
    unsigned int size = 0;
    return m_md && m_context && EVP_DigestInit_ex(m_context.get(), m_md.get(), nullptr) == 1 &&
           EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size()) == 1 &&
           EVP_DigestFinal_ex(m_context.get(), digest.data(), &size) == 1 && size == digest.size();
}

} // namespace brackenfold
