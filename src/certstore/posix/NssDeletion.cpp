#include "certstore/posix/NssDeletion.h"

#include <cert.h>
#include <certdb.h>
#include <nss.h>
#include <pk11pub.h>
#include <pkcs11n.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// No root module, no module database: the context opens this one database and nothing else.
// Read-write, as the deletion needs.
constexpr PRUint32 kContextFlags = NSS_INIT_NOROOTINIT | NSS_INIT_NOMODDB | NSS_INIT_OPTIMIZESPACE;

enum class LockProbe { Writable, Busy, Unusable };

LockProbe TakeAndDropWriteLock(sqlite3* db, std::chrono::milliseconds timeout) {
    // Opening read-write quietly falls back to read-only when the file may not be written.
    if (sqlite3_db_readonly(db, "main") != 0)
        return LockProbe::Unusable;
    const auto milliseconds =
        std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, INT_MAX);
    if (sqlite3_busy_timeout(db, static_cast<int>(milliseconds)) != SQLITE_OK)
        return LockProbe::Unusable;
    const int begun = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (begun == SQLITE_BUSY)
        return LockProbe::Busy;
    if (begun != SQLITE_OK)
        return LockProbe::Unusable;
    return sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK
               ? LockProbe::Writable
               : LockProbe::Unusable;
}

// NSS's own SQLite layer retries a locked database: it gives up opening one after seconds, and
// once open it waits for as long as the lock is held (half a minute in our tries). Taking the
// write lock ourselves first, with our timeout, tells a locked database apart quickly; the
// transaction is rolled back unwritten.
LockProbe ProbeWriteLock(const fs::path& file, std::chrono::milliseconds timeout) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE: a missing database must stay missing.
    const int opened = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const LockProbe probe =
        opened == SQLITE_OK ? TakeAndDropWriteLock(db, timeout) : LockProbe::Unusable;
    // NSS gets the files to itself: SQLite hands back a handle even when opening fails.
    if (sqlite3_close(db) != SQLITE_OK)
        return LockProbe::Unusable;
    return probe;
}

std::optional<NssDeleteResult> ProbeDatabase(const fs::path& directory,
                                             std::chrono::milliseconds timeout) {
    // SQLite writes its journal next to the database: a directory we may not write to would
    // only fail in the middle of NSS's work.
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return NssDeleteResult::Failed;
    // Deleting a trust object also removes its integrity records from key4.db.
    for (const char* name : {"cert9.db", "key4.db"}) {
        switch (ProbeWriteLock(directory / name, timeout)) {
        case LockProbe::Writable:
            break;
        case LockProbe::Busy:
            return NssDeleteResult::Busy;
        case LockProbe::Unusable:
            return NssDeleteResult::Failed;
        }
    }
    return std::nullopt;
}

// NSS keeps a database's slot open under the label it was first opened with until the last
// context in the process closes, so a label of its own per call is what finds this call's
// slot among those of other contexts, and of earlier calls while other contexts live on.
std::string UniqueTokenLabel() {
    std::string label = "Brackenfold ";
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    char digits[20];
    const auto converted = std::to_chars(std::begin(digits), std::end(digits),
                                         static_cast<unsigned long long>(now), 16);
    label.append(digits, converted.ptr); // a token label holds 32 characters at most
    return label;
}

class NssContext {
public:
    NssContext(const fs::path& directory, std::string tokenLabel) {
        const std::string configDirectory = "sql:" + directory.string();
        NSSInitParameters parameters{};
        parameters.length = sizeof(parameters);
        parameters.dbTokenDescription = tokenLabel.data();
        m_context =
            NSS_InitContext(configDirectory.c_str(), "", "", "", &parameters, kContextFlags);
    }
    ~NssContext() {
        // The outcome is settled by now; a refused shutdown (references held elsewhere in the
        // process) leaves NSS up for the other contexts and changes nothing on disk.
        if (m_context)
            (void)NSS_ShutdownContext(m_context);
    }
    NssContext(const NssContext&) = delete;
    NssContext& operator=(const NssContext&) = delete;

    bool IsOpen() const { return m_context != nullptr; }

private:
    NSSInitContext* m_context = nullptr;
};

struct SlotRelease {
    void operator()(PK11SlotInfo* slot) const { PK11_FreeSlot(slot); }
};
using SlotPtr = std::unique_ptr<PK11SlotInfo, SlotRelease>;

struct CertRelease {
    void operator()(CERTCertificate* cert) const { CERT_DestroyCertificate(cert); }
};
using CertPtr = std::unique_ptr<CERTCertificate, CertRelease>;

struct SlotListRelease {
    void operator()(PK11SlotList* list) const { PK11_FreeSlotList(list); }
};
using SlotListPtr = std::unique_ptr<PK11SlotList, SlotListRelease>;

// The one slot carrying this call's label; none when NSS reused a slot that another context
// had opened on the same directory, as it cannot be told from the others then.
SlotPtr FindOwnSlot(const std::string& tokenLabel) {
    const SlotListPtr slots(PK11_FindSlotsByNames(nullptr, nullptr, tokenLabel.c_str(), PR_TRUE));
    if (!slots || !slots->head || slots->head->next)
        return nullptr;
    return SlotPtr(PK11_ReferenceSlot(slots->head->slot));
}

CertPtr FindOnSlot(PK11SlotInfo* slot, std::span<const std::uint8_t> der) {
    SECItem item{siBuffer, const_cast<unsigned char*>(der.data()),
                 static_cast<unsigned int>(der.size())};
    return CertPtr(PK11_FindCertFromDERCertItem(slot, &item, nullptr));
}

// NSS merges the copies of one certificate from every open database into one object, and
// SEC_DeletePermCertificate deletes all of them: only a certificate no other database in the
// process holds just now may be handed to it.
bool HeldOnlyBy(CERTCertificate* cert, PK11SlotInfo* slot) {
    const SlotListPtr slots(PK11_GetAllSlotsForCert(cert, nullptr));
    if (!slots || !slots->head)
        return false;
    for (const PK11SlotListElement* element = slots->head; element; element = element->next) {
        if (element->slot != slot)
            return false;
    }
    return true;
}

// Certificate and trust objects are read as generic objects: reading a certificate's
// attributes through PK11_TypeCert keeps a reference to its slot, and NSS_ShutdownContext
// then refuses to close the database (NSS 3.87).
struct GenericObjectsRelease {
    // Frees our handles only, never the objects on the token; it cannot fail.
    void operator()(PK11GenericObject* objects) const { (void)PK11_DestroyGenericObjects(objects); }
};
using ObjectsPtr = std::unique_ptr<PK11GenericObject, GenericObjectsRelease>;

ObjectsPtr FindObjects(PK11SlotInfo* slot, CK_OBJECT_CLASS objectClass) {
    return ObjectsPtr(PK11_FindGenericObjects(slot, objectClass));
}

std::optional<Bytes> ReadAttribute(PK11GenericObject* object, CK_ATTRIBUTE_TYPE attribute) {
    SECItem item{siBuffer, nullptr, 0};
    if (PK11_ReadRawAttribute(PK11_TypeGeneric, object, attribute, &item) != SECSuccess)
        return std::nullopt;
    Bytes bytes(item.data, item.data + item.len);
    SECITEM_FreeItem(&item, PR_FALSE);
    return bytes;
}

PK11GenericObject* FindCertObject(PK11GenericObject* certificates,
                                  std::span<const std::uint8_t> der) {
    for (PK11GenericObject* object = certificates; object;
         object = PK11_GetNextGenericObject(object)) {
        const std::optional<Bytes> value = ReadAttribute(object, CKA_VALUE);
        if (value && std::ranges::equal(*value, der))
            return object;
    }
    return nullptr;
}

bool HoldsCertificate(PK11SlotInfo* slot, std::span<const std::uint8_t> der) {
    const ObjectsPtr certificates = FindObjects(slot, CKO_CERTIFICATE);
    return FindCertObject(certificates.get(), der) != nullptr;
}

// NSS ties a trust object to its certificate by issuer and serial number, encoded as the
// certificate object stores them.
struct CertIdentity {
    Bytes issuer;
    Bytes serialNumber;
};

bool HoldsTrust(PK11SlotInfo* slot, const CertIdentity& identity) {
    const ObjectsPtr trusts = FindObjects(slot, CKO_NSS_TRUST);
    for (PK11GenericObject* object = trusts.get(); object;
         object = PK11_GetNextGenericObject(object)) {
        if (ReadAttribute(object, CKA_ISSUER) == identity.issuer &&
            ReadAttribute(object, CKA_SERIAL_NUMBER) == identity.serialNumber)
            return true;
    }
    return false;
}

// What it takes to put the certificate back as it was.
struct Original {
    CertIdentity identity;
    std::optional<std::string> nickname;
    std::optional<CERTCertTrust> trust; // only when a trust object exists
};

std::optional<Original> Remember(PK11SlotInfo* slot, CERTCertificate* cert,
                                 std::span<const std::uint8_t> der) {
    const ObjectsPtr certificates = FindObjects(slot, CKO_CERTIFICATE);
    PK11GenericObject* object = FindCertObject(certificates.get(), der);
    if (!object)
        return std::nullopt;
    std::optional<Bytes> issuer = ReadAttribute(object, CKA_ISSUER);
    std::optional<Bytes> serialNumber = ReadAttribute(object, CKA_SERIAL_NUMBER);
    if (!issuer || !serialNumber)
        return std::nullopt;
    Original original{{std::move(*issuer), std::move(*serialNumber)}, std::nullopt, std::nullopt};
    if (const std::optional<Bytes> label = ReadAttribute(object, CKA_LABEL))
        original.nickname.emplace(label->begin(), label->end());
    if (HoldsTrust(slot, original.identity)) {
        CERTCertTrust trust{};
        if (CERT_GetCertTrust(cert, &trust) != SECSuccess)
            return std::nullopt;
        original.trust = trust;
    }
    return original;
}

// Puts back whichever half of a deletion NSS managed before failing. deleted is the object
// the deletion was given: it still holds the certificate's bytes.
void PutBack(PK11SlotInfo* slot, CERTCertificate* deleted, std::span<const std::uint8_t> der,
             const Original& original) {
    if (!HoldsCertificate(slot, der)) {
        const char* nickname = original.nickname ? original.nickname->c_str() : nullptr;
        if (PK11_ImportCert(slot, deleted, CK_INVALID_HANDLE, nickname, PR_FALSE) != SECSuccess)
            return;
    }
    if (!original.trust || HoldsTrust(slot, original.identity))
        return;
    const CertPtr restored = FindOnSlot(slot, der);
    if (!restored)
        return;
    CERTCertTrust trust = *original.trust;
    // Nothing is left to try when this fails too; the caller reports Failed either way.
    (void)CERT_ChangeCertTrust(CERT_GetDefaultCertDB(), restored.get(), &trust);
}

NssDeleteResult DeleteFound(PK11SlotInfo* slot, CertPtr cert, std::span<const std::uint8_t> der) {
    if (!HeldOnlyBy(cert.get(), slot))
        return NssDeleteResult::Failed;
    const std::optional<Original> original = Remember(slot, cert.get(), der);
    if (!original)
        return NssDeleteResult::Failed;
    // Its status is no guide to what happened: NSS removes the trust object and then the
    // certificate, one transaction each, and reports success when either could not be
    // removed. What is left on the token is what counts.
    (void)SEC_DeletePermCertificate(cert.get());
    if (!HoldsCertificate(slot, der) && !HoldsTrust(slot, original->identity))
        return NssDeleteResult::Deleted;
    PutBack(slot, cert.get(), der, *original);
    return NssDeleteResult::Failed;
}

NssDeleteResult DeleteOnSlot(PK11SlotInfo* slot, std::span<const std::uint8_t> der) {
    // The master password is never asked for: nothing here sets a password callback, and
    // nothing that would call one runs before this.
    if (PK11_NeedLogin(slot) && !PK11_IsLoggedIn(slot, nullptr))
        return NssDeleteResult::NeedsPassword;
    CertPtr cert = FindOnSlot(slot, der);
    if (!cert)
        return NssDeleteResult::NotFound;
    return DeleteFound(slot, std::move(cert), der);
}

} // namespace

NssDeleteResult DeleteFromNssDatabase(const std::filesystem::path& directory,
                                      std::span<const std::uint8_t> der,
                                      std::chrono::milliseconds busyTimeout) {
    if (const std::optional<NssDeleteResult> refused = ProbeDatabase(directory, busyTimeout))
        return *refused;
    if (der.empty() || der.size() > UINT_MAX)
        return NssDeleteResult::NotFound;
    const std::string tokenLabel = UniqueTokenLabel();
    const NssContext context(directory, tokenLabel);
    if (!context.IsOpen())
        return NssDeleteResult::Failed;
    // Declared after the context: every NSS reference goes before the context closes.
    const SlotPtr slot = FindOwnSlot(tokenLabel);
    if (!slot)
        return NssDeleteResult::Failed;
    return DeleteOnSlot(slot.get(), der);
}

} // namespace brackenfold
