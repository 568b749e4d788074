/*
 * Describes a certificate's public key and its signature algorithm in a few words. PublicKeyText
 * picks the wording by key type and falls back to the algorithm's OID when the key cannot be read.
 * The OpenSSL pointers used here belong to the certificate, so nothing is freed and only copied
 * text leaves.
 */
#include "certinfo/PublicKeyText.h"

#include "certinfo/ObjectText.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/objects.h>

namespace brackenfold {

namespace {

std::string WithBits(std::string name, const EVP_PKEY* key) {
    return name + ' ' + std::to_string(EVP_PKEY_get_bits(key)) + " bits";
}

// The NIST name where the curve has one ("P-256 (prime256v1)"), else its short name.
std::string EcKeyText(const EVP_PKEY* key) {
    char group[80];
    std::size_t length = 0;
    if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group,
                                       &length) != 1)
        return WithBits("EC", key); // explicit curve parameters: no name to give
    const std::string name(group, length);
    // The group prime256v1 gives "EC P-256 (prime256v1)"; secp256k1 has no NIST name and gives "EC
    // secp256k1".
    const char* nist = EC_curve_nid2nist(OBJ_txt2nid(group));
    return nist ? "EC " + std::string(nist) + " (" + name + ")" : "EC " + name;
}

// A key OpenSSL could not read: at least what kind of key it is.
std::string AlgorithmOnly(const X509* cert) {
    ASN1_OBJECT* algorithm = nullptr;
    if (X509_PUBKEY_get0_param(&algorithm, nullptr, nullptr, nullptr, X509_get_X509_PUBKEY(cert)) !=
            1 ||
        !algorithm)
        return {};
    return ObjectLongName(algorithm);
}

} // namespace

std::string PublicKeyText(const X509* cert) {
    const EVP_PKEY* key = X509_get0_pubkey(cert);
    if (!key)
        return AlgorithmOnly(cert);
    // The two Edwards types have one fixed size each, so their names need no bit count.
    switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA:
        return WithBits("RSA", key);
    case EVP_PKEY_DSA:
        return WithBits("DSA", key);
    case EVP_PKEY_EC:
        return EcKeyText(key);
    case EVP_PKEY_ED25519:
        return "Ed25519";
    case EVP_PKEY_ED448:
        return "Ed448";
    default:
        break;
    }
    // A type without a case above is asked for its own name; if it has none, the OID in the
    // certificate stands in.
    const char* name = EVP_PKEY_get0_type_name(key);
    return WithBits(name ? name : AlgorithmOnly(cert), key);
}

std::string SignatureAlgorithmText(const X509* cert) {
    const X509_ALGOR* algorithm = nullptr;
    // The null arguments skip the parts not wanted, here the signature bytes and below the
    // parameters.
    X509_get0_signature(nullptr, &algorithm, cert);
    const ASN1_OBJECT* object = nullptr;
    X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
    return object ? ObjectLongName(object) : std::string();
}

} // namespace brackenfold
