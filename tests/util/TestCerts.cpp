/*
 * Builds self-signed X.509 certificates from recipes with OpenSSL and returns them as DER or PEM.
 * MakeCertDer signs with one shared key and can carry attributes OpenSSL would refuse: BuildName
 * puts in placeholders of equal size and records a rewrite, which is applied to the finished
 * bytes. MakeDetailedCertDer takes other key types, multi-valued RDNs and configured extensions,
 * but no raw attributes. A failed Check throws, which ends the build.
 */
#include "util/TestCerts.h"

#include "certstore/der/OpenSslHandles.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace brackenfold::test {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY_free>>;
using ObjectPtr = std::unique_ptr<ASN1_OBJECT, OpenSslFree<ASN1_OBJECT_free>>;
using BioPtr = std::unique_ptr<BIO, OpenSslFree<BIO_free>>;

void Check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("TestCerts: ") + what);
}

// The static key is made on the first call and lives until the program ends. Callers borrow the
// pointer and must not free it.
EVP_PKEY* SigningKey() {
    static const KeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "EC key");
    return key.get();
}

constexpr std::size_t kMaxRawAttributes = 31; // one marker byte each, 0x01 to 0x1F

// A Name holding raw attributes as OpenSSL encodes it (with placeholders) and as the
// certificate is to hold it.
struct NameRewrite {
    std::string encoded;
    std::string wanted;
};

// Lengths below 0x80 fit in one byte. Longer ones take a count byte and then the length, high byte
// first: 5 gives 05, 128 gives 81 80, and 300 gives 82 01 2C.
std::string DerHeader(int tag, std::size_t length) {
    std::string header(1, static_cast<char>(tag));
    if (length < 0x80)
        return header + static_cast<char>(length);
    std::string lengthBytes;
    // Takes the lowest byte first but inserts at the front, which leaves the highest byte leading.
    for (std::size_t rest = length; rest > 0; rest >>= 8)
        lengthBytes.insert(lengthBytes.begin(), static_cast<char>(rest & 0xFF));
    return header + static_cast<char>(0x80 | lengthBytes.size()) + lengthBytes;
}

std::string EncodeName(X509_NAME* name) {
    unsigned char* der = nullptr;
    // With a null pointer OpenSSL allocates the buffer itself, so it has to go back through
    // OPENSSL_free once copied.
    const int length = i2d_X509_NAME(name, &der);
    Check(length > 0, "encode name");
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

// A raw attribute goes in as a UTF8String of marker bytes of the same length, so that its
// encoding has the same size and the raw one can take its place in the finished certificate.
X509NamePtr BuildName(const NameSpec& recipe, std::vector<NameRewrite>& rewrites) {
    X509NamePtr name(X509_NAME_new());
    std::vector<std::pair<std::string, std::string>> rawValues; // placeholder, raw encoding
    for (const auto& attribute : recipe) {
        std::string bytes = attribute.bytes;
        int type = attribute.asn1Type;
        if (attribute.raw) {
            Check(!bytes.empty() && rawValues.size() < kMaxRawAttributes, "raw attribute");
            // The marker is the attribute's position among the raw ones: the first is filled with
            // 0x01, the second with 0x02. Two raw attributes of the same length therefore still
            // have different placeholders.
            const std::string placeholder(bytes.size(), static_cast<char>(1 + rawValues.size()));
            // Both encodings have headers of equal size. A three-byte BMPString, for example, goes
            // in as 0C 03 01 01 01 and is later replaced by 1E 03 and its own three bytes.
            rawValues.emplace_back(DerHeader(V_ASN1_UTF8STRING, bytes.size()) + placeholder,
                                   DerHeader(type, bytes.size()) + bytes);
            bytes = placeholder;
            type = V_ASN1_UTF8STRING;
        }
        const ObjectPtr object(OBJ_txt2obj(attribute.type.c_str(), 0));
        Check(object != nullptr, "attribute type");
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        // Position -1 appends and set 0 starts a new RDN, so each attribute here gets an RDN to
        // itself.
        Check(X509_NAME_add_entry_by_OBJ(name.get(), object.get(), type, data,
                                         static_cast<int>(bytes.size()), -1, 0) == 1,
              "name entry");
    }
    if (!rawValues.empty()) {
        // Encoded only after the last attribute is in, because the search in the certificate is
        // for the whole Name.
        NameRewrite rewrite{EncodeName(name.get()), {}};
        rewrite.wanted = rewrite.encoded;
        for (const auto& [placeholder, raw] : rawValues) {
            const std::size_t at = rewrite.wanted.find(placeholder);
            Check(at != std::string::npos, "raw placeholder");
            // Replaces as many bytes as it removes, so the lengths of the enclosing SET and
            // SEQUENCE stay right.
            rewrite.wanted.replace(at, raw.size(), raw);
        }
        rewrites.push_back(std::move(rewrite));
    }
    return name;
}

// The default notBefore of CertSpec becomes "20200115000000Z". Both setters parse the text, so a
// month of 13 fails the Check.
Asn1TimePtr BuildTime(const CalendarTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02dZ", time.year, time.month, time.day,
                  time.hour, time.minute, time.second);
    Asn1TimePtr result(ASN1_TIME_new());
    const int ok = time.generalized ? ASN1_GENERALIZEDTIME_set_string(result.get(), text)
                                    : ASN1_TIME_set_string_X509(result.get(), text);
    Check(ok == 1, "time");
    return result;
}

void AddAltEmail(X509* cert, const std::string& email) {
    GeneralNamesPtr names(GENERAL_NAMES_new());
    GENERAL_NAME* name = GENERAL_NAME_new();
    ASN1_IA5STRING* text = ASN1_IA5STRING_new();
    ASN1_STRING_set(text, email.data(), static_cast<int>(email.size()));
    // Ownership moves inwards: the name takes over the text here, and the list takes over the name
    // with the push below. Only the list is left to free.
    GENERAL_NAME_set0_value(name, GEN_EMAIL, text);
    sk_GENERAL_NAME_push(names.get(), name);
    // Stores an encoded copy as a non-critical extension, so the list can be freed on return.
    Check(X509_add1_ext_i2d(cert, NID_subject_alt_name, names.get(), 0, X509V3_ADD_DEFAULT) == 1,
          "subjectAltName");
}

X509Ptr BuildCert(const CertSpec& recipe, std::vector<NameRewrite>& rewrites) {
    X509Ptr cert(X509_new());
    Check(X509_set_version(cert.get(), X509_VERSION_3) == 1, "version");
    Check(ASN1_INTEGER_set_int64(X509_get_serialNumber(cert.get()), recipe.serial) == 1, "serial");
    // In the order of the encoding, so that the rewrites find their Names in turn.
    const X509NamePtr issuer = BuildName(recipe.issuer.value_or(recipe.subject), rewrites);
    const X509NamePtr subject = BuildName(recipe.subject, rewrites);
    // The setters copy the Names, so the local ones are still freed here.
    Check(X509_set_subject_name(cert.get(), subject.get()) == 1, "subject");
    Check(X509_set_issuer_name(cert.get(), issuer.get()) == 1, "issuer");
    Check(X509_set1_notBefore(cert.get(), BuildTime(recipe.notBefore).get()) == 1, "notBefore");
    Check(X509_set1_notAfter(cert.get(), BuildTime(recipe.notAfter).get()) == 1, "notAfter");
    Check(X509_set_pubkey(cert.get(), SigningKey()) == 1, "key");
    if (recipe.subjectAltEmail)
        AddAltEmail(cert.get(), *recipe.subjectAltEmail);
    // Signing comes last because the signature covers all the fields set above.
    Check(X509_sign(cert.get(), SigningKey(), EVP_sha256()) > 0, "sign");
    return cert;
}

EVP_PKEY* Generated(const KeyPtr& key) {
    Check(key != nullptr, "key");
    return key.get();
}

// Each made at its first use: an RSA key takes a while.
EVP_PKEY* KeyOfType(TestKey type) {
    switch (type) {
    case TestKey::EcSecp256k1: {
        static const KeyPtr key(EVP_EC_gen("secp256k1"));
        return Generated(key);
    }
    case TestKey::Rsa2048: {
        static const KeyPtr key(EVP_RSA_gen(2048));
        return Generated(key);
    }
    case TestKey::Ed25519: {
        static const KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
        return Generated(key);
    }
    // Leaves the switch for the shared key, so these certificates have the same key as those of
    // MakeCertDer.
    case TestKey::EcP256:
        break;
    }
    return SigningKey();
}

// Each inner list becomes one RDN. For {{CN, OU}, {O}}, CN starts an RDN with set 0, OU joins it
// with -1, and O starts the second. An empty inner list adds nothing.
X509NamePtr BuildRdnName(const std::vector<NameSpec>& rdns) {
    X509NamePtr name(X509_NAME_new());
    for (const auto& rdn : rdns) {
        for (std::size_t i = 0; i < rdn.size(); ++i) {
            const NameAttribute& attribute = rdn[i];
            // Refused because no rewrite of the finished bytes follows on this path.
            Check(!attribute.raw, "raw attribute");
            const ObjectPtr object(OBJ_txt2obj(attribute.type.c_str(), 0));
            Check(object != nullptr, "attribute type");
            const auto* data = reinterpret_cast<const unsigned char*>(attribute.bytes.data());
            // set -1 adds the attribute to the RDN before it.
            Check(X509_NAME_add_entry_by_OBJ(name.get(), object.get(), attribute.asn1Type, data,
                                             static_cast<int>(attribute.bytes.size()), -1,
                                             i == 0 ? 0 : -1) == 1,
                  "name entry");
        }
    }
    return name;
}

void AddConfiguredExtensions(const DetailedCertSpec& recipe, X509* cert) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate stands as both issuer and subject, so key identifiers are worked out from
    // the certificate itself. It must already have its public key, and a subjectKeyIdentifier must
    // come before an authorityKeyIdentifier that refers to it.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    for (const auto& [name, value] : recipe.extensions) {
        X509_EXTENSION* extension =
            X509V3_EXT_nconf(nullptr, &context, name.c_str(), value.c_str());
        Check(extension != nullptr, "extension");
        // Appends a copy, so the original is freed before the Check, which may throw.
        const int added = X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
        Check(added == 1, "add extension");
    }
}

} // namespace

CertSpec CertNamed(std::string commonName) {
    CertSpec recipe;
    recipe.subject = {{"CN", V_ASN1_UTF8STRING, std::move(commonName)}};
    return recipe;
}

// Builds and signs first, then swaps in the raw Names. As each replacement has the size of what it
// replaces, the certificate's outer lengths still hold.
std::string MakeCertDer(const CertSpec& recipe) {
    std::vector<NameRewrite> rewrites;
    const X509Ptr cert = BuildCert(recipe, rewrites);
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert.get(), &der);
    Check(length > 0, "encode");
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    // The signature no longer matches a rewritten Name; the lister never checks it.
    std::size_t from = 0;
    for (const auto& rewrite : rewrites) {
        // The issuer precedes the subject in the encoding, and the rewrites are in that order.
        // Going on from the end of the last replacement keeps the two apart when the subject also
        // serves as issuer and both encode alike.
        const std::size_t at = bytes.find(rewrite.encoded, from);
        Check(at != std::string::npos, "name in certificate");
        bytes.replace(at, rewrite.encoded.size(), rewrite.wanted);
        from = at + rewrite.wanted.size();
    }
    return bytes;
}

std::string MakeDetailedCertDer(const DetailedCertSpec& recipe) {
    Check(recipe.version == 3 || recipe.extensions.empty(), "extensions need version 3");
    EVP_PKEY* key = KeyOfType(recipe.key);
    X509Ptr cert(X509_new());
    // X.509 encodes versions from zero, so version 3 is stored as 2 and version 1 as 0.
    Check(X509_set_version(cert.get(), recipe.version - 1) == 1, "version");
    Check(ASN1_INTEGER_set_int64(X509_get_serialNumber(cert.get()), recipe.serial) == 1, "serial");
    Check(X509_set_subject_name(cert.get(), BuildRdnName(recipe.subject).get()) == 1, "subject");
    Check(X509_set_issuer_name(cert.get(),
                               BuildRdnName(recipe.issuer.value_or(recipe.subject)).get()) == 1,
          "issuer");
    Check(X509_set1_notBefore(cert.get(), BuildTime(recipe.notBefore).get()) == 1, "notBefore");
    Check(X509_set1_notAfter(cert.get(), BuildTime(recipe.notAfter).get()) == 1, "notAfter");
    Check(X509_set_pubkey(cert.get(), key) == 1, "key");
    // Has to stand between setting the key, which key identifiers are computed from, and signing,
    // which must cover the extensions.
    AddConfiguredExtensions(recipe, cert.get());
    // EdDSA takes no separate digest.
    const EVP_MD* digest = recipe.key == TestKey::Ed25519 ? nullptr : EVP_sha256();
    Check(X509_sign(cert.get(), key, digest) > 0, "sign");
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert.get(), &der);
    Check(length > 0, "encode");
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

std::string MakeCertPem(const CertSpec& recipe) {
    return PemFromDer(MakeCertDer(recipe));
}

std::string PemFromDer(std::string_view der, std::string_view label) {
    const BioPtr bio(BIO_new(BIO_s_mem()));
    // The label is a view and need not end in a NUL, which the PEM writer's C string requires.
    const std::string name(label);
    Check(PEM_write_bio(bio.get(), name.c_str(), "",
                        reinterpret_cast<const unsigned char*>(der.data()),
                        static_cast<long>(der.size())) > 0,
          "PEM");
    char* data = nullptr;
    // The pointer leads into the BIO's own memory, so the text is copied out before the BIO is
    // freed on return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

} // namespace brackenfold::test
