/*
 * Puts test certificates into the current user's system stores through CryptoAPI and takes them
 * out again. Add records what the store accepted, and the destructor deletes by that record,
 * matching on the encoded bytes. Each call opens and closes its own store handle, so none is held
 * between calls.
 */
#include "util/PlatformTestStores.h"

#include "certstore/windows/CryptoApiStoreServices.h"
#include "common/WideText.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <wincrypt.h>

#include <utility>

namespace brackenfold::test {

namespace {

// Without an open-existing flag, CryptoAPI creates a store that is not there yet. The caller
// closes the handle.
HCERTSTORE OpenUserStore(std::string_view store) {
    const std::wstring name = Utf8ToWide(store);
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER,
                         name.c_str());
}

// Every copy of these bytes in the store; the caller frees them.
std::vector<PCCERT_CONTEXT> CopiesIn(HCERTSTORE store, const std::string& der) {
    std::vector<PCCERT_CONTEXT> copies;
    PCCERT_CONTEXT context = nullptr;
    // The enumeration frees the context passed back to it, so a match is kept by duplicating it;
    // the duplicate stays valid when the loop moves on.
    while ((context = CertEnumCertificatesInStore(store, context)) != nullptr) {
        const std::string bytes(reinterpret_cast<const char*>(context->pbCertEncoded),
                                context->cbCertEncoded);
        if (bytes == der)
            copies.push_back(CertDuplicateCertificateContext(context));
    }
    return copies;
}

// CertDeleteCertificateFromStore frees the context it is given, even when it fails, so the
// collected copies need no release of their own here.
void RemoveFrom(std::string_view storeName, const std::string& der) {
    HCERTSTORE store = OpenUserStore(storeName);
    if (!store)
        return;
    // Collected first: a deletion inside the enumeration would end it.
    for (PCCERT_CONTEXT copy : CopiesIn(store, der))
        CertDeleteCertificateFromStore(copy);
    CertControlStore(store, 0, CERT_STORE_CTRL_COMMIT, nullptr);
    CertCloseStore(store, 0);
}

} // namespace

struct PlatformTestStores::State {
    std::vector<std::pair<std::string, std::string>> added;
};

PlatformTestStores::PlatformTestStores() : m_state(std::make_unique<State>()) {}

PlatformTestStores::~PlatformTestStores() {
    for (const auto& [store, der] : m_state->added)
        RemoveFrom(store, der);
}

bool PlatformTestStores::Add(std::string_view storeName, const std::string& der) {
    HCERTSTORE store = OpenUserStore(storeName);
    if (!store)
        return false;
    // REPLACE_EXISTING makes a repeated Add of the same certificate succeed instead of failing on
    // the duplicate.
    const bool added = CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
        static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertControlStore(store, 0, CERT_STORE_CTRL_COMMIT, nullptr);
    CertCloseStore(store, 0);
    if (added)
        m_state->added.emplace_back(storeName, der);
    return added;
}

bool PlatformTestStores::Holds(std::string_view storeName, const std::string& der) const {
    HCERTSTORE store = OpenUserStore(storeName);
    if (!store)
        return false;
    // The contexts are freed before the store is closed; afterwards only the vector's size is
    // used, never the pointers left in it.
    const std::vector<PCCERT_CONTEXT> copies = CopiesIn(store, der);
    for (PCCERT_CONTEXT copy : copies)
        CertFreeCertificateContext(copy);
    CertCloseStore(store, 0);
    return !copies.empty();
}

std::unique_ptr<StoreServices> PlatformTestStores::NewServices() const {
    return std::make_unique<CryptoApiStoreServices>();
}

} // namespace brackenfold::test
