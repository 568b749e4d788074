#include "certstore/posix/P11KitTrust.h"

#include <p11-kit/p11-kit.h>
#include <p11-kit/pkcs11.h>
#include <p11-kit/pkcs11x.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

namespace brackenfold {

namespace {

// A few calls of C_FindObjects fetch the system's bundle of about 150 anchors.
constexpr CK_ULONG kHandleBatch = 64;
// A module may gain a slot between asking for the count and for the list; it does not keep
// gaining them.
constexpr int kSlotListAttempts = 4;
// Only p11-kit's own trust module puts the token's path in the slot description: other
// modules write free text there.
constexpr std::string_view kTrustModuleMaker = "PKCS#11 Kit";

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

struct FinalizeModules {
    void operator()(CK_FUNCTION_LIST** modules) const {
        p11_kit_modules_finalize_and_release(modules);
    }
};
using ModuleList = std::unique_ptr<CK_FUNCTION_LIST*[], FinalizeModules>;

std::string ModuleName(CK_FUNCTION_LIST* module) {
    const std::unique_ptr<char, FreeText> name(p11_kit_module_get_name(module));
    return name ? std::string(name.get()) : std::string("unnamed module");
}

std::string ErrorText(CK_RV rv) {
    const char* text = p11_kit_strerror(rv);
    return text ? std::string(text) : "error " + std::to_string(rv);
}

void AddProblem(P11KitTrustResult& result, const std::string& text) {
    result.readable = false;
    if (!result.problem.empty())
        result.problem += "; ";
    result.problem += text;
}

template <std::size_t size> std::string_view Unpadded(const unsigned char (&field)[size]) {
    return {reinterpret_cast<const char*>(field), p11_kit_space_strlen(field, size)};
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WritableTokenPath(const CK_SLOT_INFO& slot, const CK_TOKEN_INFO& token) {
    if ((token.flags & CKF_WRITE_PROTECTED) != 0 ||
        Unpadded(slot.manufacturerID) != kTrustModuleMaker)
        return {};
    const std::string_view description = Unpadded(slot.slotDescription);
    // A description that fills the field may be a longer path cut short, and a relative one
    // would be looked up from wherever this process happens to run.
    if (description.size() == sizeof slot.slotDescription || !description.starts_with('/'))
        return {};
    std::string path(description);
    return IsFolder(path) ? path : std::string();
}

// A module closes a session's search with it, so the session is the one thing to close on
// every way out.
class Session {
public:
    explicit Session(CK_FUNCTION_LIST* module) : m_module(module) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        // Only reached open on a way out that already reports the module's failure.
        if (m_open)
            (void)m_module->C_CloseSession(m_handle);
    }

    CK_RV Open(CK_SLOT_ID slot) {
        const CK_RV rv =
            m_module->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &m_handle);
        m_open = rv == CKR_OK;
        return rv;
    }
    CK_RV Close() {
        m_open = false;
        return m_module->C_CloseSession(m_handle);
    }
    CK_SESSION_HANDLE Handle() const { return m_handle; }

private:
    CK_FUNCTION_LIST* m_module;
    CK_SESSION_HANDLE m_handle = 0;
    bool m_open = false;
};

CK_ULONG AvailableLength(const CK_ATTRIBUTE& attribute) {
    return attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION ? 0 : attribute.ulValueLen;
}

bool IsTrue(const CK_ATTRIBUTE& attribute, CK_BBOOL value) {
    return attribute.ulValueLen == sizeof(CK_BBOOL) && value != CK_FALSE;
}

// Reads one module's certificates; the first call that fails ends the reading and is kept
// for the problem text.
class ModuleReader {
public:
    explicit ModuleReader(CK_FUNCTION_LIST* module) : m_module(module) {}

    bool Read(std::vector<P11KitCertificate>& certificates) {
        std::vector<CK_SLOT_ID> slots;
        if (!ReadSlots(slots))
            return false;
        return std::all_of(slots.begin(), slots.end(),
                           [&](CK_SLOT_ID slot) { return ReadToken(slot, certificates); });
    }

    std::string Problem() const { return std::string(m_failedCall) + ": " + ErrorText(m_failure); }

private:
    bool Succeeded(CK_RV rv, const char* call) {
        if (rv == CKR_OK)
            return true;
        m_failedCall = call;
        m_failure = rv;
        return false;
    }

    // An attribute the object lacks is no failure: the call still fills in all the others.
    bool GotAttributes(CK_RV rv) {
        return rv == CKR_ATTRIBUTE_TYPE_INVALID || rv == CKR_ATTRIBUTE_SENSITIVE ||
               Succeeded(rv, "C_GetAttributeValue");
    }

    bool ReadSlots(std::vector<CK_SLOT_ID>& slots) {
        for (int attempt = 0; attempt < kSlotListAttempts; ++attempt) {
            CK_ULONG count = 0;
            if (!Succeeded(m_module->C_GetSlotList(CK_TRUE, nullptr, &count), "C_GetSlotList"))
                return false;
            slots.resize(count);
            if (count == 0)
                return true;
            const CK_RV rv = m_module->C_GetSlotList(CK_TRUE, slots.data(), &count);
            if (rv == CKR_BUFFER_TOO_SMALL)
                continue;
            if (!Succeeded(rv, "C_GetSlotList"))
                return false;
            slots.resize(std::min<std::size_t>(count, slots.size()));
            return true;
        }
        return Succeeded(CKR_BUFFER_TOO_SMALL, "C_GetSlotList");
    }

    bool ReadToken(CK_SLOT_ID slot, std::vector<P11KitCertificate>& certificates) {
        CK_SLOT_INFO slotInfo{};
        CK_TOKEN_INFO tokenInfo{};
        if (!Succeeded(m_module->C_GetSlotInfo(slot, &slotInfo), "C_GetSlotInfo") ||
            !Succeeded(m_module->C_GetTokenInfo(slot, &tokenInfo), "C_GetTokenInfo"))
            return false;
        const std::string tokenPath = WritableTokenPath(slotInfo, tokenInfo);

        Session session(m_module);
        std::vector<CK_OBJECT_HANDLE> objects;
        if (!Succeeded(session.Open(slot), "C_OpenSession") ||
            !FindCertificates(session.Handle(), objects))
            return false;
        for (const CK_OBJECT_HANDLE object : objects) {
            P11KitCertificate certificate;
            if (!ReadCertificate(session.Handle(), object, certificate))
                return false;
            if (certificate.der.empty())
                continue;
            certificate.writableTokenPath = tokenPath;
            certificates.push_back(std::move(certificate));
        }
        return Succeeded(session.Close(), "C_CloseSession");
    }

    // All handles first and the search ended before any attribute is read: some modules
    // refuse other calls on a session while its search runs.
    bool FindCertificates(CK_SESSION_HANDLE session, std::vector<CK_OBJECT_HANDLE>& objects) {
        CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
        CK_CERTIFICATE_TYPE x509 = CKC_X_509;
        std::array<CK_ATTRIBUTE, 2> match{{
            {CKA_CLASS, &certificateClass, sizeof certificateClass},
            {CKA_CERTIFICATE_TYPE, &x509, sizeof x509},
        }};
        if (!Succeeded(m_module->C_FindObjectsInit(session, match.data(), match.size()),
                       "C_FindObjectsInit"))
            return false;
        std::array<CK_OBJECT_HANDLE, kHandleBatch> batch{};
        for (;;) {
            CK_ULONG count = 0;
            if (!Succeeded(m_module->C_FindObjects(session, batch.data(), batch.size(), &count),
                           "C_FindObjects"))
                return false;
            if (count == 0)
                break;
            objects.insert(objects.end(), batch.begin(),
                           batch.begin() + std::min<CK_ULONG>(count, batch.size()));
        }
        return Succeeded(m_module->C_FindObjectsFinal(session), "C_FindObjectsFinal");
    }

    // Leaves der empty for an object without a value.
    bool ReadCertificate(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                         P11KitCertificate& certificate) {
        CK_BBOOL trusted = CK_FALSE;
        CK_BBOOL distrusted = CK_FALSE;
        std::array<CK_ATTRIBUTE, 4> first{{
            {CKA_VALUE, nullptr, CK_UNAVAILABLE_INFORMATION},
            {CKA_LABEL, nullptr, CK_UNAVAILABLE_INFORMATION},
            {CKA_TRUSTED, &trusted, sizeof trusted},
            {CKA_X_DISTRUSTED, &distrusted, sizeof distrusted},
        }};
        if (!GotAttributes(
                m_module->C_GetAttributeValue(session, object, first.data(), first.size())))
            return false;
        certificate.anchor = IsTrue(first[2], trusted);
        certificate.distrusted = IsTrue(first[3], distrusted);
        certificate.der.resize(AvailableLength(first[0]));
        if (certificate.der.empty())
            return true;
        certificate.label.resize(AvailableLength(first[1]));

        std::array<CK_ATTRIBUTE, 2> values{{
            {CKA_VALUE, certificate.der.data(), certificate.der.size()},
            {CKA_LABEL, certificate.label.data(), certificate.label.size()},
        }};
        if (!GotAttributes(
                m_module->C_GetAttributeValue(session, object, values.data(), values.size())))
            return false;
        certificate.der.resize(std::min(AvailableLength(values[0]), certificate.der.size()));
        certificate.label.resize(std::min(AvailableLength(values[1]), certificate.label.size()));
        return true;
    }

    CK_FUNCTION_LIST* m_module;
    const char* m_failedCall = "";
    CK_RV m_failure = CKR_OK;
};

// As p11_kit_modules_load_and_initialize, but a module that does not start is named instead
// of dropped without a word: a trust module that fails is a problem to show, not a missing
// trust module.
void InitializeModules(CK_FUNCTION_LIST** modules, P11KitTrustResult& result) {
    std::vector<CK_FUNCTION_LIST*> loaded;
    for (CK_FUNCTION_LIST** module = modules; *module != nullptr; ++module)
        loaded.push_back(*module);
    result.trustModuleFound = !loaded.empty();

    // Not OK only for a module configured as critical, which is also among the dropped.
    const CK_RV rv = p11_kit_modules_initialize(modules, nullptr);
    std::vector<CK_FUNCTION_LIST*> started;
    for (CK_FUNCTION_LIST** module = modules; *module != nullptr; ++module)
        started.push_back(*module);
    for (CK_FUNCTION_LIST* module : loaded) {
        if (std::find(started.begin(), started.end(), module) != started.end())
            continue;
        AddProblem(result, ModuleName(module) + ": the module did not start");
        p11_kit_module_release(module);
    }
    if (rv != CKR_OK && result.readable)
        AddProblem(result, "p11-kit: " + ErrorText(rv));
}

} // namespace

P11KitTrustResult ReadP11KitTrust() {
    P11KitTrustResult result;
    const ModuleList modules(p11_kit_modules_load(nullptr, P11_KIT_MODULE_TRUSTED));
    if (!modules) {
        const char* message = p11_kit_message();
        AddProblem(result, std::string("p11-kit: ") +
                               (message ? message : "the modules' configuration did not load"));
        return result;
    }
    InitializeModules(modules.get(), result);
    for (CK_FUNCTION_LIST** module = modules.get(); *module != nullptr; ++module) {
        ModuleReader reader(*module);
        std::vector<P11KitCertificate> certificates;
        if (!reader.Read(certificates)) {
            AddProblem(result, ModuleName(*module) + ": " + reader.Problem());
            continue;
        }
        std::move(certificates.begin(), certificates.end(),
                  std::back_inserter(result.certificates));
    }
    return result;
}

} // namespace brackenfold
