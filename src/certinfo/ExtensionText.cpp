/*
 * Decodes a certificate's extensions and writes them as display text into a CertificateDetails.
 * Each reader gets its extension through the Extension template as an owning handle and copies the
 * text out before the handle goes. A null handle means there is nothing to add. The readers fill
 * separate fields, so their order is free, but the lists are appended to: details must come in
 * with empty ones, or entries would double.
 */
#include "certinfo/ExtensionText.h"

#include "certinfo/CertInfoHandles.h"
#include "certinfo/DistinguishedName.h"
#include "certinfo/HexText.h"
#include "certinfo/ObjectText.h"
#include "certstore/NameText.h"

#if defined(_WIN32)
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <array>
#include <string_view>

namespace brackenfold {

namespace {

constexpr std::size_t kIpv4Bytes = 4;
constexpr std::size_t kIpv6Bytes = 16;

// The names of the KeyUsage bits, bit 0 first.
constexpr std::array<const char*, 9> kKeyUsageNames{
    "Digital Signature", "Non Repudiation", "Key Encipherment",
    "Data Encipherment", "Key Agreement",   "Certificate Sign",
    "CRL Sign",          "Encipher Only",   "Decipher Only"};

// X509_get_ext_d2i returns a void pointer whose real type depends on nid, so Handle must be the
// one for that extension's structure; a wrong pair would still compile. The result is a new
// object, which the handle takes over, or null.
template <typename Handle> Handle Extension(const X509* cert, int nid) {
    return Handle(
        static_cast<typename Handle::pointer>(X509_get_ext_d2i(cert, nid, nullptr, nullptr)));
}

// Takes the stored length instead of looking for a terminator, so a zero byte inside a value does
// not cut it short. The span points into string and must not outlive it.
std::span<const std::uint8_t> BytesOf(const ASN1_STRING* string) {
    return {ASN1_STRING_get0_data(string), static_cast<std::size_t>(ASN1_STRING_length(string))};
}

// IA5String text: ASCII is all it may hold; anything else is shown, never trusted.
std::string SafeText(const ASN1_STRING* string) {
    const auto bytes = BytesOf(string);
    return NameTextToUtf8(NameStringType::Latin1,
                          {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// Four or sixteen bytes in their usual text form; any other length in hex.
std::string AddressText(const ASN1_OCTET_STRING* address) {
    const auto bytes = BytesOf(address);
    const int family = bytes.size() == kIpv4Bytes   ? AF_INET
                       : bytes.size() == kIpv6Bytes ? AF_INET6
                                                    : AF_UNSPEC;
    char text[INET6_ADDRSTRLEN];
    if (family == AF_UNSPEC || !inet_ntop(family, bytes.data(), text, sizeof text))
        return ColonHex(bytes);
    return text;
}

std::string GeneralNameText(const GENERAL_NAME* name) {
    // The type tells which member of the union d is set, so each case may read only its own
    // member.
    switch (name->type) {
    case GEN_DNS:
        return "DNS: " + SafeText(name->d.dNSName);
    case GEN_IPADD:
        return "IP: " + AddressText(name->d.iPAddress);
    case GEN_EMAIL:
        return "email: " + SafeText(name->d.rfc822Name);
    case GEN_URI:
        return "URI: " + SafeText(name->d.uniformResourceIdentifier);
    case GEN_DIRNAME:
        return "DirName: " + DistinguishedNameText(name->d.directoryName);
    case GEN_OTHERNAME:
        return "other: " + DottedOid(name->d.otherName->type_id);
    case GEN_RID:
        return "RID: " + DottedOid(name->d.registeredID);
    case GEN_X400:
        return "X400Address";
    case GEN_EDIPARTY:
        return "EdiPartyName";
    default:
        return {};
    }
}

void ReadAltNames(const X509* cert, CertificateDetails& details) {
    const auto names = Extension<GeneralNamesPtr>(cert, NID_subject_alt_name);
    // A null handle ends the loop before its first pass.
    for (int i = 0; names && i < sk_GENERAL_NAME_num(names.get()); ++i)
        details.subjectAltNames.push_back(GeneralNameText(sk_GENERAL_NAME_value(names.get(), i)));
}

void ReadKeyUsages(const X509* cert, CertificateDetails& details) {
    if (const auto bits = Extension<BitStringPtr>(cert, NID_key_usage)) {
        for (std::size_t bit = 0; bit < kKeyUsageNames.size(); ++bit) {
            // Bits count from the top of the first byte, and those past the end read as 0, so a
            // short string is fine. A single byte 0x06 has bits 5 and 6 set and gives "Certificate
            // Sign" and "CRL Sign".
            if (ASN1_BIT_STRING_get_bit(bits.get(), static_cast<int>(bit)))
                details.keyUsage.push_back(kKeyUsageNames[bit]);
        }
    }
    const auto purposes = Extension<KeyUsagesPtr>(cert, NID_ext_key_usage);
    for (int i = 0; purposes && i < sk_ASN1_OBJECT_num(purposes.get()); ++i)
        details.extendedKeyUsage.push_back(ObjectLongName(sk_ASN1_OBJECT_value(purposes.get(), i)));
}

// A path length of any size, in decimal.
std::string DecimalText(const ASN1_INTEGER* value) {
    // Goes through a BIGNUM because the certificate may hold a number too large for a long.
    const BigNumPtr number(ASN1_INTEGER_to_BN(value, nullptr));
    char* text = number ? BN_bn2dec(number.get()) : nullptr;
    if (!text)
        return "?";
    std::string result(text);
    // BN_bn2dec allocates with OpenSSL's allocator, so the text goes back through OPENSSL_free
    // once it is copied.
    OPENSSL_free(text);
    return result;
}

void ReadBasicConstraints(const X509* cert, CertificateDetails& details) {
    const auto constraints = Extension<BasicConstraintsPtr>(cert, NID_basic_constraints);
    if (!constraints)
        return;
    // The CA flag comes first, so a path length given without it is not shown. A null pathlen
    // means no limit, which differs from a present 0 ("CA, path length 0").
    if (!constraints->ca)
        details.basicConstraints = "not a CA";
    else if (constraints->pathlen)
        details.basicConstraints = "CA, path length " + DecimalText(constraints->pathlen);
    else
        details.basicConstraints = "CA";
}

void ReadKeyIds(const X509* cert, CertificateDetails& details) {
    if (const auto subjectKeyId = Extension<OctetStringPtr>(cert, NID_subject_key_identifier))
        details.subjectKeyId = ColonHex(BytesOf(subjectKeyId.get()));
    const auto authorityKeyId = Extension<AuthorityKeyIdPtr>(cert, NID_authority_key_identifier);
    // The key identifier is optional inside this extension, which may name the issuer and serial
    // number instead.
    if (authorityKeyId && authorityKeyId->keyid)
        details.authorityKeyId = ColonHex(BytesOf(authorityKeyId->keyid));
}

} // namespace

void ReadExtensionDetails(const X509* cert, CertificateDetails& details) {
    ReadAltNames(cert, details);
    ReadKeyUsages(cert, details);
    ReadBasicConstraints(cert, details);
    ReadKeyIds(cert, details);
}

} // namespace brackenfold
