#include "certstore/posix/NssRows.h"

#include "certstore/der/DerWalk.h"
#include "certstore/der/Sha256Hasher.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstring>
#include <span>
#include <utility>

namespace brackenfold {
namespace {

using Attribute = std::optional<std::vector<std::uint8_t>>;
using AttributeField = Attribute NssObjectRow::*;

constexpr std::uint32_t kCertificateClass = 0x01;
constexpr std::uint32_t kTrustClass = 0x0B;
constexpr std::uint32_t kNssTrustClass = 0xCE534353;

constexpr std::uint32_t kNssTrusted = 0xCE534351;
constexpr std::uint32_t kNssTrustedDelegator = 0xCE534352;
constexpr std::uint32_t kNssNotTrusted = 0xCE53435A;
constexpr std::uint32_t kNssValidDelegator = 0xCE53435B;

constexpr std::uint32_t kTrusted = 1;
constexpr std::uint32_t kTrustAnchor = 2;
constexpr std::uint32_t kNotTrusted = 3;

// NSS writes an attribute that is there but empty as these three bytes.
constexpr std::array<std::uint8_t, 3> kExplicitNull{0xA5, 0x00, 0x5A};

struct TrustLetter {
    std::uint32_t value;
    char letter;
};

constexpr std::array<TrustLetter, 4> kNssLetters{{{kNssTrusted, 'P'},
                                                  {kNssTrustedDelegator, 'C'},
                                                  {kNssNotTrusted, 'p'},
                                                  {kNssValidDelegator, 'c'}}};
constexpr std::array<TrustLetter, 3> kLetters{
    {{kTrusted, 'P'}, {kTrustAnchor, 'C'}, {kNotTrusted, 'p'}}};

// The two ways a trust object is written: NSS's own, and that of PKCS#11 3.2 which newer NSS
// writes instead. A value without a letter (must verify, unknown) adds none.
struct TrustKind {
    std::uint32_t objectClass;
    AttributeField server, client, email, codeSigning;
    AttributeField certificateHash; // names the certificate by its SHA-256 when present
    std::span<const TrustLetter> letters;
    std::uint32_t delegator; // client authentication at this value adds 'T' to the SSL letters
};

constexpr TrustKind kNssTrust{kNssTrustClass,
                              &NssObjectRow::nssServer,
                              &NssObjectRow::nssClient,
                              &NssObjectRow::nssEmail,
                              &NssObjectRow::nssCodeSigning,
                              nullptr,
                              kNssLetters,
                              kNssTrustedDelegator};
constexpr TrustKind kTrust{kTrustClass,
                           &NssObjectRow::server,
                           &NssObjectRow::client,
                           &NssObjectRow::email,
                           &NssObjectRow::codeSigning,
                           &NssObjectRow::certHash,
                           kLetters,
                           kTrustAnchor};

ByteSpan Content(ByteSpan bytes) {
    return std::ranges::equal(bytes, kExplicitNull) ? ByteSpan{} : bytes;
}

ByteSpan Content(const Attribute& attribute) {
    return attribute ? Content(ByteSpan(*attribute)) : ByteSpan{};
}
// The span would outlive the optional made for the call.
ByteSpan Content(Attribute&& attribute) = delete;

// Integers are stored as four bytes, most significant first.
std::optional<std::uint32_t> Ulong(const Attribute& attribute) {
    const ByteSpan bytes = Content(attribute);
    if (bytes.size() != 4)
        return std::nullopt;
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

std::strong_ordering Compare(ByteSpan a, ByteSpan b) {
    const std::size_t common = std::min(a.size(), b.size());
    const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    return order != 0 ? order <=> 0 : a.size() <=> b.size();
}

struct SpanLess {
    bool operator()(ByteSpan a, ByteSpan b) const { return Compare(a, b) < 0; }
};

// What a trust object names its certificate by: serial number and issuer, or a hash alone.
// Serial numbers first: they are short and tell apart the many certificates of one issuer.
struct Key {
    ByteSpan first;
    ByteSpan second;
};

struct KeyLess {
    bool operator()(const Key& a, const Key& b) const {
        const auto byFirst = Compare(a.first, b.first);
        return byFirst != 0 ? byFirst < 0 : Compare(a.second, b.second) < 0;
    }
};

struct IndexEntry {
    Key key;
    std::size_t record;
};

struct EntryLess {
    bool operator()(const IndexEntry& a, const IndexEntry& b) const {
        return KeyLess{}(a.key, b.key);
    }
};

std::span<const IndexEntry> EqualRange(const std::vector<IndexEntry>& entries, const Key& key) {
    const auto [first, last] =
        std::equal_range(entries.begin(), entries.end(), IndexEntry{key, 0}, EntryLess{});
    return {first, last};
}

std::string Letters(const TrustKind& kind, const Attribute& attribute) {
    const auto value = Ulong(attribute);
    for (const TrustLetter& letter : kind.letters) {
        if (value == letter.value)
            return std::string(1, letter.letter);
    }
    return {};
}

void SetTrust(const TrustKind& kind, const NssObjectRow& row, CertTrust& trust) {
    trust.ssl = Letters(kind, row.*kind.server);
    // As certutil shows it: 'T' stands for the valid CA 'c' that it implies.
    if (Ulong(row.*kind.client) == kind.delegator)
        trust.ssl = trust.ssl == "c" ? "T" : trust.ssl + 'T';
    trust.email = Letters(kind, row.*kind.email);
    trust.codeSigning = Letters(kind, row.*kind.codeSigning);
}

// The certificate rows worth handing out, in row order: a row without DER has nothing to show.
std::vector<const NssObjectRow*> CertificateRows(const std::vector<NssObjectRow>& rows) {
    std::vector<const NssObjectRow*> certificates;
    for (const NssObjectRow& row : rows) {
        if (Ulong(row.objectClass) == kCertificateClass && !Content(row.value).empty())
            certificates.push_back(&row);
    }
    return certificates;
}

NssCertificateRecord MakeRecord(const NssObjectRow& row) {
    const ByteSpan label = Content(row.label);
    NssCertificateRecord record;
    record.nickname.assign(label.begin(), label.end());
    return record;
}

void MarkPrivateKeys(std::span<const NssObjectRow* const> certificates,
                     const std::vector<std::vector<std::uint8_t>>& privateKeyIds,
                     std::vector<NssCertificateRecord>& records) {
    std::vector<ByteSpan> ids;
    ids.reserve(privateKeyIds.size());
    for (const auto& id : privateKeyIds) {
        const ByteSpan content = Content(ByteSpan(id));
        if (!content.empty())
            ids.push_back(content);
    }
    if (ids.empty())
        return;
    std::sort(ids.begin(), ids.end(), SpanLess{});
    for (std::size_t i = 0; i < certificates.size(); ++i) {
        const ByteSpan id = Content(certificates[i]->id);
        records[i].trust.hasPrivateKey =
            !id.empty() && std::binary_search(ids.begin(), ids.end(), id, SpanLess{});
    }
}

Key NameOf(const NssObjectRow& row) {
    return {Content(row.serial), Content(row.issuer)};
}

// Finds certificates by what trust objects name them with: serial number and issuer, and for
// PKCS#11 3.2 objects the SHA-256 of the DER. Sorted keys rather than a hash map: no
// allocation per certificate, and several certificates with one name are all found.
class CertificateIndex {
public:
    explicit CertificateIndex(std::span<const NssObjectRow* const> certificates)
        : m_certificates(certificates) {
        m_byName.reserve(certificates.size());
        for (std::size_t i = 0; i < certificates.size(); ++i) {
            const Key name = NameOf(*certificates[i]);
            if (!name.first.empty() && !name.second.empty())
                m_byName.push_back({name, i});
        }
        std::sort(m_byName.begin(), m_byName.end(), EntryLess{});
    }

    std::span<const IndexEntry> ByName(const NssObjectRow& trustRow) const {
        const Key name = NameOf(trustRow);
        if (name.first.empty() || name.second.empty())
            return {};
        return EqualRange(m_byName, name);
    }

    std::span<const IndexEntry> ByHash(ByteSpan hash) {
        if (!m_hashed)
            HashAll();
        return EqualRange(m_byHash, {hash, {}});
    }

private:
    // Only done when a trust object names a certificate by hash, which older NSS never writes.
    void HashAll() {
        m_hashed = true;
        Sha256Hasher hasher;
        // Sized once: the keys point into it.
        m_digests.resize(m_certificates.size());
        for (std::size_t i = 0; i < m_certificates.size(); ++i) {
            if (hasher.Digest(Content(m_certificates[i]->value), m_digests[i]))
                m_byHash.push_back({{m_digests[i], {}}, i});
        }
        std::sort(m_byHash.begin(), m_byHash.end(), EntryLess{});
    }

    std::span<const NssObjectRow* const> m_certificates;
    std::vector<IndexEntry> m_byName;
    bool m_hashed = false;
    std::vector<Sha256Digest> m_digests;
    std::vector<IndexEntry> m_byHash;
};

// A trust object that carries a hash names its certificate by that alone: a hash that matches
// nothing means the certificate is not there, whatever issuer and serial number it also has.
std::span<const IndexEntry> NamedCertificates(const TrustKind& kind, const NssObjectRow& row,
                                              CertificateIndex& index) {
    const ByteSpan hash = kind.certificateHash ? Content(row.*kind.certificateHash) : ByteSpan{};
    return hash.empty() ? index.ByName(row) : index.ByHash(hash);
}

void ApplyTrust(const TrustKind& kind, const std::vector<NssObjectRow>& rows,
                CertificateIndex& index, std::vector<NssCertificateRecord>& records) {
    for (const NssObjectRow& row : rows) {
        if (Ulong(row.objectClass) != kind.objectClass)
            continue;
        for (const IndexEntry& certificate : NamedCertificates(kind, row, index))
            SetTrust(kind, row, records[certificate.record].trust);
    }
}

// The records of the certificate rows, all but their DER, which the callers copy or take.
std::vector<NssCertificateRecord>
DecodeAllButDer(const std::vector<NssObjectRow>& rows,
                const std::vector<std::vector<std::uint8_t>>& privateKeyIds,
                std::span<const NssObjectRow* const> certificates) {
    std::vector<NssCertificateRecord> records;
    records.reserve(certificates.size());
    for (const NssObjectRow* row : certificates)
        records.push_back(MakeRecord(*row));
    MarkPrivateKeys(certificates, privateKeyIds, records);
    CertificateIndex index(certificates);
    // Where both kinds name one certificate the PKCS#11 3.2 object wins: only a newer NSS,
    // which reads both, writes it.
    ApplyTrust(kNssTrust, rows, index, records);
    ApplyTrust(kTrust, rows, index, records);
    return records;
}

} // namespace

std::vector<NssCertificateRecord>
DecodeNssRows(const std::vector<NssObjectRow>& rows,
              const std::vector<std::vector<std::uint8_t>>& privateKeyIds) {
    const std::vector<const NssObjectRow*> certificates = CertificateRows(rows);
    std::vector<NssCertificateRecord> records = DecodeAllButDer(rows, privateKeyIds, certificates);
    for (std::size_t i = 0; i < certificates.size(); ++i) {
        const ByteSpan der = Content(certificates[i]->value);
        records[i].der.assign(der.begin(), der.end());
    }
    return records;
}

std::vector<NssCertificateRecord>
DecodeNssRows(std::vector<NssObjectRow>&& rows,
              const std::vector<std::vector<std::uint8_t>>& privateKeyIds) {
    const std::vector<const NssObjectRow*> certificates = CertificateRows(rows);
    std::vector<NssCertificateRecord> records = DecodeAllButDer(rows, privateKeyIds, certificates);
    // A certificate row's value is its DER as it is: never the explicit null.
    for (std::size_t i = 0; i < certificates.size(); ++i)
        records[i].der = std::move(*rows[certificates[i] - rows.data()].value);
    return records;
}

} // namespace brackenfold
