/*
 * Lists, reads and deletes certificates in the current user's system stores. OpenSystemStore hands
 * out a CryptoApiCertStore, whose EnumNext fills one row per call. Rows carry the store's name and
 * a SHA-256 fingerprint, and these are what ReadCertificate and Delete later use to find the
 * certificate again. Store handles and certificate contexts are owned by smart pointers, except
 * the enumeration's current context, which CryptoAPI itself releases as it moves on.
 */
#include "certstore/windows/CryptoApiStoreServices.h"

#include "certstore/NameText.h"
#include "certstore/der/Sha256Hasher.h"
#include "certstore/windows/DeletedCertificateArchive.h"
#include "common/WideText.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <wincrypt.h>

#include <vector>

namespace brackenfold {

namespace {

// Room for the longest name a row keeps, terminator included.
constexpr DWORD kNameBufferChars = 5000;

struct StoreCloser {
    void operator()(void* store) const { CertCloseStore(static_cast<HCERTSTORE>(store), 0); }
};
using StorePtr = std::unique_ptr<void, StoreCloser>;

struct ContextFreer {
    void operator()(const CERT_CONTEXT* context) const { CertFreeCertificateContext(context); }
};
using ContextPtr = std::unique_ptr<const CERT_CONTEXT, ContextFreer>;

StorePtr OpenCurrentUserStore(std::string_view systemName) {
    const std::wstring name = Utf8ToWide(systemName);
    // The result is null when the store cannot be opened, and both callers test for that.
    return StorePtr(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER,
                                  name.c_str()));
}

// The simple display name, made safe as names from every other source are: UTF-8, control
// and bidirectional characters replaced, cut to what a row keeps.
std::optional<std::string> SimpleName(PCCERT_CONTEXT context, DWORD flags) {
    std::wstring buffer(kNameBufferChars, L'\0');
    const DWORD written = CertGetNameStringW(context, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr,
                                             buffer.data(), kNameBufferChars);
    if (written == 0)
        return std::nullopt;
    // The count includes the terminating null: 12 means 11 characters, so the last one is dropped.
    buffer.resize(written - 1);
    return NameTextToUtf8(NameStringType::Utf8, WideToUtf8(buffer));
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// High 1 and low 5 give 4294967301.
FileTime ToFileTime(const FILETIME& time) {
    return static_cast<FileTime>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                 time.dwLowDateTime);
}

ByteSpan EncodedBytes(PCCERT_CONTEXT context) {
    return {context->pbCertEncoded, context->cbCertEncoded};
}

bool Fingerprint(Sha256Hasher& hasher, PCCERT_CONTEXT context, Sha256Digest& digest) {
    return hasher.Digest(EncodedBytes(context), digest);
}

// Every certificate of the store with that fingerprint, each held on its own. Deleting
// inside the enumeration would end it (and under Wine never ends it), so the copies are
// gathered first.
std::vector<ContextPtr> CopiesOf(HCERTSTORE store, const Sha256Digest& fingerprint) {
    Sha256Hasher hasher;
    std::vector<ContextPtr> copies;
    PCCERT_CONTEXT context = nullptr;
    // Each call frees the context passed in and returns the next, so nothing is left to free when
    // the loop ends with null.
    while ((context = CertEnumCertificatesInStore(store, context)) != nullptr) {
        Sha256Digest digest{};
        if (Fingerprint(hasher, context, digest) && digest == fingerprint)
            copies.emplace_back(CertDuplicateCertificateContext(context));
    }
    return copies;
}

// One open store with a single forward enumeration in m_current. Delete searches with an
// enumeration of its own through CopiesOf, so it does not move m_current.
class CryptoApiCertStore final : public CertStore {
public:
    CryptoApiCertStore(StorePtr store, std::string name)
        : m_store(std::move(store)), m_name(std::move(name)) {}
    ~CryptoApiCertStore() override {
        // Still set only when the enumeration stopped before its end. It is freed here, before the
        // members are destroyed and m_store closes the store.
        if (m_current)
            CertFreeCertificateContext(m_current);
    }
    CryptoApiCertStore(const CryptoApiCertStore&) = delete;
    CryptoApiCertStore& operator=(const CryptoApiCertStore&) = delete;

    bool EnumNext(StoreCertificate& out) override {
        // m_current is handed back to be freed, so it must not be released anywhere else in
        // between. Once the end is reached it is null, and a further call would start again at the
        // first certificate.
        while ((m_current = CertEnumCertificatesInStore(m_store.get(), m_current)) != nullptr) {
            // A certificate that cannot be hashed is skipped, because without a fingerprint it
            // could not be found again.
            if (Fill(out))
                return true;
        }
        return false;
    }

    DeleteResult Delete(const StoreCertificate& certificate) override {
        std::vector<ContextPtr> copies = CopiesOf(m_store.get(), certificate.fingerprint);
        if (copies.empty())
            return DeleteResult::NotFound;
        // Comes before any deletion, so a failure here leaves the store as it was. The copies
        // share a fingerprint and so the same encoded bytes, and saving the first covers them all.
        if (!ArchiveDeletedCertificate(certificate.subjectName, EncodedBytes(copies.front().get())))
            return DeleteResult::Refused;
        bool deleted = true;
        for (ContextPtr& copy : copies)
            deleted = CertDeleteCertificateFromStore(copy.release()) && deleted;
        // A system store may keep a deletion in memory only until it is committed.
        CertControlStore(m_store.get(), 0, CERT_STORE_CTRL_COMMIT, nullptr);
        return deleted ? DeleteResult::Deleted : DeleteResult::Refused;
    }

private:
    bool Fill(StoreCertificate& out) {
        // Clears what an earlier row may have left in out.
        out = StoreCertificate{};
        if (!Fingerprint(m_hasher, m_current, out.fingerprint))
            return false;
        out.subjectName = SimpleName(m_current, 0);
        out.issuerName = SimpleName(m_current, CERT_NAME_ISSUER_FLAG);
        out.notBefore = ToFileTime(m_current->pCertInfo->NotBefore);
        out.notAfter = ToFileTime(m_current->pCertInfo->NotAfter);
        out.location.source = CertSource::SystemStore;
        // ReadCertificate opens the store again by this name.
        out.location.path = m_name;
        return true;
    }

    StorePtr m_store;
    std::string m_name;
    PCCERT_CONTEXT m_current = nullptr;
    Sha256Hasher m_hasher;
};

} // namespace

std::unique_ptr<CertStore> CryptoApiStoreServices::OpenSystemStore(std::string_view systemName) {
    StorePtr store = OpenCurrentUserStore(systemName);
    if (!store)
        return nullptr;
    return std::make_unique<CryptoApiCertStore>(std::move(store), std::string(systemName));
}

std::optional<StoredCertificate>
CryptoApiStoreServices::ReadCertificate(const StoreCertificate& certificate) {
    if (certificate.location.source != CertSource::SystemStore)
        return std::nullopt;
    // Opens the store afresh, so the row can outlive the CryptoApiCertStore it came from.
    StorePtr store = OpenCurrentUserStore(certificate.location.path);
    if (!store)
        return std::nullopt;
    const std::vector<ContextPtr> copies = CopiesOf(store.get(), certificate.fingerprint);
    if (copies.empty())
        return std::nullopt;
    const ByteSpan bytes = EncodedBytes(copies.front().get());
    StoredCertificate stored;
    // The bytes belong to a context that is freed when copies goes out of scope, so they are
    // copied out.
    stored.der.assign(bytes.begin(), bytes.end());
    stored.where = "the current user's system store " + certificate.location.path;
    return stored;
}

} // namespace brackenfold
