// Writes a corpus of real-shaped certificates for the benchmarks:
//   generate_corpus OUT COUNT [--issuers K]
// produces OUT/single/brackenfold/stores/<store>/cert-NNNNNN.pem (one certificate a file)
// and OUT/bundled/brackenfold/stores/<store>/bundle-NNNN.pem (100 a file, the same
// certificates), so that XDG_DATA_HOME=OUT/single (or OUT/bundled) points the program at it.
// Subject keys come from a small pool (mostly RSA-2048, a few reused as in real stores);
// every certificate is signed with one EC P-256 issuer key so that 100,000 take seconds.
// All certificates name one issuer, unless --issuers spreads them over K issuer names in
// turn: an NSS database finds a certificate's trust by issuer and serial number, so one
// issuer for all is its worst case and one issuer a certificate its best.
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

constexpr int kRsaKeys = 24;
constexpr int kEcKeys = 8;
constexpr int kBundleSize = 100;
constexpr long kDay = 86400;

KeyPtr MakeKey(bool rsa) {
    EVP_PKEY* key = rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    return KeyPtr(key, EVP_PKEY_free);
}

const char* const kOrganisations[] = {
    "Example Trust Services", "Fernbank Networks", "Åsgård Säkerhet AB", "Müller & Söhne GmbH",
    "Ωmega Certification",    "東京認証局",        "Northwind Traders",  "Contoso Root Authority",
};
const char* const kUnits[] = {"Server CA",   "Code Signing",   "Timestamping",
                              "Client Auth", "Infrastructure", "Mail Services"};

std::string SubjectName(std::mt19937& random, int index) {
    const auto& org = kOrganisations[random() % std::size(kOrganisations)];
    return std::string(org) + " " + kUnits[random() % std::size(kUnits)] + " " +
           std::to_string(index);
}

void AddEntry(X509_NAME* name, const char* field, const std::string& value) {
    X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0);
}

// Validity: 5 per cent expired, 1 per cent not yet valid, the rest valid now.
void SetValidity(X509* cert, std::mt19937& random) {
    const int roll = static_cast<int>(random() % 100);
    long start = -static_cast<long>(random() % 3000) * kDay;
    long end = (30 + static_cast<long>(random() % 7000)) * kDay;
    if (roll < 5)
        end = -static_cast<long>(1 + random() % 2000) * kDay;
    else if (roll == 5)
        start = static_cast<long>(1 + random() % 300) * kDay;
    if (end <= start)
        start = end - 365 * kDay;
    X509_gmtime_adj(X509_getm_notBefore(cert), start);
    X509_gmtime_adj(X509_getm_notAfter(cert), end);
}

using NamePtr = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;

// The issuer names stay plain strings: the issuer's key signs them all, and nothing checks
// that signature.
NamePtr IssuerName(int number, int issuers) {
    NamePtr name(X509_NAME_new(), X509_NAME_free);
    AddEntry(name.get(), "O", "Brackenfold Benchmark");
    AddEntry(name.get(), "CN",
             issuers == 1 ? std::string("Benchmark Issuing CA")
                          : "Benchmark Issuing CA " + std::to_string(number));
    return name;
}

CertPtr MakeCertificate(int index, EVP_PKEY* subjectKey, EVP_PKEY* issuerKey,
                        const X509_NAME* issuer, std::mt19937& random) {
    CertPtr cert(X509_new(), X509_free);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), index + 1);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    AddEntry(subject, "C", "DE");
    AddEntry(subject, "O", kOrganisations[random() % std::size(kOrganisations)]);
    AddEntry(subject, "OU", kUnits[random() % std::size(kUnits)]);
    AddEntry(subject, "CN", SubjectName(random, index));
    X509_set_issuer_name(cert.get(), issuer);
    SetValidity(cert.get(), random);
    X509_set_pubkey(cert.get(), subjectKey);
    X509_sign(cert.get(), issuerKey, EVP_sha256());
    return cert;
}

std::string Pem(X509* cert) {
    BioPtr bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

const char* StoreFor(int index) {
    const int slot = index % 10;
    if (slot < 7)
        return "CA";
    return slot < 9 ? "ROOT" : "MY";
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

int main(int argc, char** argv) {
    const bool issuersGiven = argc == 5 && std::string(argv[3]) == "--issuers";
    if (argc != 3 && !issuersGiven) {
        std::fprintf(stderr, "usage: %s OUT COUNT [--issuers K]\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const int count = std::stoi(argv[2]);
    const int issuers = issuersGiven ? std::max(1, std::stoi(argv[4])) : 1;
    std::mt19937 random(20261216);
    std::vector<KeyPtr> keys;
    for (int i = 0; i < kRsaKeys + kEcKeys; ++i)
        keys.push_back(MakeKey(i < kRsaKeys));
    KeyPtr issuerKey = MakeKey(false);

    std::string bundles[3];
    int inBundle[3] = {0, 0, 0};
    int bundleNumber = 0;
    const char* stores[3] = {"CA", "ROOT", "MY"};
    for (int i = 0; i < count; ++i) {
        // Most certificates have an RSA key; one in five an EC key.
        const auto keyIndex = (i % 5 == 4) ? kRsaKeys + random() % kEcKeys : random() % kRsaKeys;
        const NamePtr issuer = IssuerName(i % issuers, issuers);
        CertPtr cert =
            MakeCertificate(i, keys[keyIndex].get(), issuerKey.get(), issuer.get(), random);
        const std::string pem = Pem(cert.get());
        char name[32];
        std::snprintf(name, sizeof name, "cert-%06d.pem", i);
        Write(out / "single/brackenfold/stores" / StoreFor(i) / name, pem);
        const int slot = StoreFor(i)[0] == 'C' ? 0 : (StoreFor(i)[0] == 'R' ? 1 : 2);
        bundles[slot] += pem;
        if (++inBundle[slot] == kBundleSize || i == count - 1) {
            std::snprintf(name, sizeof name, "bundle-%04d.pem", bundleNumber++);
            Write(out / "bundled/brackenfold/stores" / stores[slot] / name, bundles[slot]);
            bundles[slot].clear();
            inBundle[slot] = 0;
        }
    }
    for (int slot = 0; slot < 3; ++slot) {
        if (!bundles[slot].empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "bundle-%04d.pem", bundleNumber++);
            Write(out / "bundled/brackenfold/stores" / stores[slot] / name, bundles[slot]);
        }
    }
    return 0;
}
