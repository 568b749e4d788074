/*
 * Decodes a certificate with OpenSSL and picks one display name each from its subject and its
 * issuer. OpenSslDisplayNames parses the bytes, then DisplayName handles each Name on its own:
 * IsCanonical re-encodes it first, and only a Name that matches goes on to the search for a
 * preferred attribute and to NameTextToUtf8. A step that cannot give a fair answer returns
 * nullopt, so one name can be set while the other is not.
 */
#include "CertNamesOracle.h"

#include "certstore/NameText.h"
#include "certstore/der/OpenSslHandles.h"

#include <array>
#include <climits>
#include <string_view>

namespace brackenfold::fuzz {

namespace {

// First common name, else organizational unit, else organization, else e-mail address.
constexpr std::array<int, 4> kPreferredNids{NID_commonName, NID_organizationalUnitName,
                                            NID_organizationName, NID_pkcs9_emailAddress};

// The eight single-byte types are all read as Latin-1. A type outside these lists gives nullopt,
// and the caller then makes no judgement.
std::optional<NameStringType> StringType(int asn1Type) {
    switch (asn1Type) {
    case V_ASN1_UTF8STRING:
        return NameStringType::Utf8;
    case V_ASN1_BMPSTRING:
        return NameStringType::Bmp;
    case V_ASN1_UNIVERSALSTRING:
        return NameStringType::Universal;
    case V_ASN1_NUMERICSTRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_T61STRING:
    case V_ASN1_VIDEOTEXSTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_GRAPHICSTRING:
    case V_ASN1_VISIBLESTRING:
    case V_ASN1_GENERALSTRING:
        return NameStringType::Latin1;
    default:
        return std::nullopt;
    }
}

// The view borrows the bytes, so it must not outlive the buffer.
std::string_view Bytes(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The Name encoded afresh from its attributes: equal to the encoding it came in only when
// that was canonical DER.
bool IsCanonical(const X509_NAME* name) {
    const X509NamePtr copy(X509_NAME_new());
    // OpenSSL numbers the sets from 0, so -1 makes the first entry open a new RDN. Entries with
    // sets 0, 1, 1, 2 are added with 0, 0, -1, 0 and form three RDNs again.
    int lastSet = -1;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        const int set = X509_NAME_ENTRY_set(entry);
        // Into the previous RDN when it shares its set, else into a new one.
        if (X509_NAME_add_entry(copy.get(), entry, -1, set == lastSet ? -1 : 0) != 1)
            return false;
        lastSet = set;
    }
    const unsigned char* original = nullptr;
    std::size_t originalSize = 0;
    unsigned char* fresh = nullptr;
    // With fresh null, OpenSSL allocates the buffer and the caller must free it; a result of 0 or
    // less means there is no encoding to compare.
    const int freshSize = i2d_X509_NAME(copy.get(), &fresh);
    // The order matters: the size is known to be positive before its cast, and original is filled
    // in before it is compared.
    const bool same =
        freshSize > 0 && X509_NAME_get0_der(name, &original, &originalSize) == 1 &&
        Bytes(original, originalSize) == Bytes(fresh, static_cast<std::size_t>(freshSize));
    // Freed only after the comparison has read it. The original bytes belong to the name and are
    // not freed here.
    OPENSSL_free(fresh);
    return same;
}

std::optional<std::string> DisplayName(const X509_NAME* name) {
    if (!IsCanonical(name))
        return std::nullopt;
    for (const int nid : kPreferredNids) {
        // The search starts before the first entry, so of several common names the first one
        // counts.
        const int index = X509_NAME_get_index_by_NID(name, nid, -1);
        if (index < 0)
            continue;
        const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
        const auto type = StringType(ASN1_STRING_type(value));
        // No fallback to the next kind: the preferred attribute decides even when its type is not
        // a string.
        if (!type)
            return std::nullopt;
        return NameTextToUtf8(*type, Bytes(ASN1_STRING_get0_data(value),
                                           static_cast<std::size_t>(ASN1_STRING_length(value))));
    }
    return std::nullopt;
}

} // namespace

OpenSslNames OpenSslDisplayNames(ByteSpan der) {
    // d2i_X509 takes its length as a long, which a larger size would not fit.
    if (der.size() > static_cast<std::size_t>(LONG_MAX))
        return {};
    // d2i_X509 moves the pointer it is given, so it gets a copy.
    const unsigned char* cursor = der.data();
    const X509Ptr certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
    if (!certificate)
        return {};
    return {DisplayName(X509_get_subject_name(certificate.get())),
            DisplayName(X509_get_issuer_name(certificate.get()))};
}

} // namespace brackenfold::fuzz
