// Writes the seed inputs of every fuzz target: fuzz_seed_corpus OUTDIR makes
// OUTDIR/<target>/ afresh. The certificates are made here and now, so no certificate is
// kept in the tree.
#include "HostileNames.h"
#include "brackenfold/BuildSettings.h"
#include "util/TempDir.h"
#include "util/TestCerts.h"

#include <openssl/sha.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace brackenfold::fuzz {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::CertSpec;
using test::MakeCertDer;
using test::PemFromDer;

// Enough name parts in one certificate to make code that walks a subject go far past the usual
// handful.
constexpr std::size_t kManyComponents = 1000;
constexpr int kNameTextTypes = 5; // the first byte of a name_text input picks one of these
// The same number as kMaxRows in ReportInput.cpp; the two should change together if the seed is to
// fill the row limit.
constexpr std::size_t kManyRows = 64;
// The flag byte that starts a report input, as ParseReportInput reads it: bit 0 clear converts the
// names first, bit 0 set passes them on raw.
constexpr char kRowsAsProgram = 0x00;
constexpr char kRawNames = 0x01;

// One target's folder below the output root. Each instance empties its folder when made, so seeds
// of an earlier run cannot linger, but a second instance for the same target would also wipe what
// the first had added.
class SeedFolder {
public:
    SeedFolder(const fs::path& root, const char* target) : m_folder(root / target) {
        // Removal must come before creation. Both calls throw on failure, so no seeds are added to
        // a folder that could not be cleared.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    // The name is the file name below the folder, so it must be unique within the target.
    void Add(const std::string& name, std::string_view bytes) const {
        test::WriteFile(m_folder / name, bytes);
    }

private:
    fs::path m_folder;
};

// The search goes on behind the inserted text, so a replacement may contain what it replaces: "\n"
// to "\r\n" ends after one pass instead of matching its own output. The text searched for must not
// be empty, as that would match without end.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Three certificates that differ where the reader and the field extraction branch: a
// plain one, one named only by its subjectAltName with another issuer, and one with
// GeneralizedTime dates and an organizational unit for a name.
std::vector<std::string> BaseCertificates() {
    CertSpec plain = test::CertNamed("Seed Certificate");
    CertSpec alternative;
    // No subject at all, which leaves the e-mail address below as the certificate's own name.
    alternative.subject = {};
    alternative.issuer = test::NameSpec{{"O", V_ASN1_PRINTABLESTRING, "Seed Issuer"},
                                        {"CN", V_ASN1_UTF8STRING, "Seed Issuer CA"}};
    alternative.subjectAltEmail = "seed@example.org";
    CertSpec generalized;
    // BMPString holds two bytes per character, high byte first, so these eight bytes read "Seed".
    generalized.subject = {{"OU", V_ASN1_BMPSTRING, "\0S\0e\0e\0d"s}};
    // Both dates lie one second outside the years 1950 to 2049, the range RFC 5280 gives to
    // UTCTime.
    generalized.notBefore = {1949, 12, 31, 23, 59, 59, true};
    generalized.notAfter = {2050, 1, 1, 0, 0, 0, true};
    return {MakeCertDer(plain), MakeCertDer(alternative), MakeCertDer(generalized)};
}

std::string ManyComponentsCertificate() {
    CertSpec recipe;
    // Drops whatever subject the recipe starts with, so that the name holds just the parts added
    // below.
    recipe.subject.clear();
    for (std::size_t i = 0; i < kManyComponents; ++i)
        recipe.subject.push_back({i % 2 ? "OU" : "CN", V_ASN1_UTF8STRING, "n" + std::to_string(i)});
    return MakeCertDer(recipe);
}

// Covers both input forms of the reader: DER, whole and cut at each length, and PEM, alone and in
// bundles with damage around or inside the blocks.
void WriteCertReaderSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "fuzz_cert_reader");
    const auto base = BaseCertificates();
    const std::string a = PemFromDer(base[0]), b = PemFromDer(base[1]), c = PemFromDer(base[2]);
    for (std::size_t k = 0; k < base.size(); ++k) {
        seeds.Add("base" + std::to_string(k) + ".der", base[k]);
        // Starts at length 0 and stops one byte short of the full certificate, which is already
        // written as the base seed.
        for (std::size_t length = 0; length < base[k].size(); ++length)
            seeds.Add("prefix" + std::to_string(k) + "_" + std::to_string(length),
                      std::string_view(base[k]).substr(0, length));
    }
    for (const auto& name : HostileNames()) {
        CertSpec recipe;
        // Raw: exactly these bytes under this tag, even where OpenSSL would refuse them.
        recipe.subject = {{"CN", name.asn1Type, name.bytes, !name.bytes.empty()}};
        const std::string der = MakeCertDer(recipe);
        seeds.Add("name_" + name.label + ".der", der);
        seeds.Add("name_" + name.label + ".pem", PemFromDer(der));
    }
    seeds.Add("many_components.der", ManyComponentsCertificate());
    const std::string bundle = a + b + c;
    // The base64 of a DER certificate starts with M, because its first byte 0x30 gives the six
    // bits 001100. Putting '!' before it, a character outside the base64 alphabet, spoils the
    // block's body while its BEGIN and END lines stay intact. Later lines that start with M are
    // changed as well.
    const std::string broken = Replace(b, "\nM", "\n!M");
    seeds.Add("bundle.pem", bundle);
    // The damaged block stands between two good ones, so the input shows whether reading goes on
    // after a failure.
    seeds.Add("bundle_valid_malformed_valid.pem", a + broken + c);
    seeds.Add("bundle_crlf.pem", Replace(bundle, "\n", "\r\n"));
    seeds.Add("bundle_no_final_newline.pem", bundle.substr(0, bundle.size() - 1));
    seeds.Add("bundle_text_between.pem", "subject=Seed\n" + a + "comment\n" + b + "trailing");
    // The first BEGIN line is followed by another BEGIN before an END comes.
    seeds.Add("begin_without_end.pem", "-----BEGIN CERTIFICATE-----\nMIIB\n" + a);
    // The END line no longer matches its BEGIN, and a complete second block follows.
    seeds.Add("end_of_other_label.pem", Replace(a, "END CERTIFICATE", "END X509 CRL") + b);
    seeds.Add("bad_base64.pem", "-----BEGIN CERTIFICATE-----\n====\n-----END CERTIFICATE-----\n");
    // A foreign label, a certificate with further data behind it as OpenSSL's trusted form has,
    // and the older label that OpenSSL's PEM reader also takes for a certificate.
    seeds.Add("other_labels.pem", PemFromDer("\x30\x03\x02\x01\x00"s, "PRIVATE KEY") +
                                      PemFromDer(base[0] + "\x30\x00"s, "TRUSTED CERTIFICATE") +
                                      PemFromDer(base[1], "X509 CERTIFICATE"));
    seeds.Add("der_trailing_garbage.der", base[0] + "garbage");
    seeds.Add("empty", "");
}

// Pairs each name with each type byte, whatever its own ASN.1 type is, so that bytes meant for one
// encoding are also read as the others: 16 names and 5 types make 80 seeds.
void WriteNameTextSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "fuzz_name_text");
    for (const auto& name : HostileNames()) {
        for (int type = 0; type < kNameTextTypes; ++type)
            seeds.Add(name.label + "_" + std::to_string(type),
                      std::string(1, static_cast<char>(type)) + name.bytes);
    }
}

// Builds the five pieces that ParseReportInput expects, with zero bytes between them: store
// picker, subject, issuer and two dates. The date bytes contain no zero, which would split them;
// the first date uses all eight bytes that DateText reads and the second just five. No zero byte
// ends the row, so callers add one between rows.
std::string Row(std::string_view subject, std::string_view issuer, char store = 2) {
    return std::string(1, store) + '\0' + std::string(subject) + '\0' + std::string(issuer) +
           "\0\x01\x23\x45\x67\x89\xAB\xCD\xEF\0\x0F\xED\xCB\xA9\x87"s;
}

void WriteReportSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "fuzz_report_writers");
    // Not a file of length zero: the flag byte alone parses as one row whose pieces are all empty.
    seeds.Add("empty", std::string(1, kRowsAsProgram));
    // The second row's picker 0x83 has bit 7 set, which marks it expired.
    seeds.Add("three_rows", kRowsAsProgram + Row("Seed", "Seed CA") + '\0' +
                                Row("Expired, Inc.", "Seed CA", '\x83') + '\0' +
                                Row("", "unknown", 6));
    std::string many(1, kRowsAsProgram);
    for (std::size_t i = 0; i < kManyRows; ++i)
        many += Row("row " + std::to_string(i), "issuer", static_cast<char>(i)) + '\0';
    seeds.Add("many_rows", many);
    for (const auto& name : HostileNames()) {
        seeds.Add(name.label, kRowsAsProgram + Row(name.bytes, name.bytes));
        // The raw variant also puts markup before the issuer, so that the two names in a row
        // differ.
        seeds.Add(name.label + "_raw", kRawNames + Row(name.bytes, "<i>" + name.bytes));
    }
}

void WriteVersionSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "fuzz_version_search");
    const std::string product = settings::kProductName;
    const std::string published = "<?xml version=\"1.0\"?>\n<products>\n<product><name>" + product +
                                  "</name><version>4.1</version></product>\n"
                                  "</products>\n";
    // Each character is followed by a zero byte, which for ASCII text is UTF-16 in little-endian
    // order, here without a byte order mark.
    std::string utf16;
    for (const char c : published)
        utf16 += std::string(1, c) + '\0';
    seeds.Add("published", published);
    seeds.Add("running_version", Replace(published, "4.1", "4.0"));
    // Nine digits here against eight in the next seed, whose closing tag is also cut off in the
    // middle.
    seeds.Add("too_long", product + "<version>123456789</version>");
    seeds.Add("window_edge", product + "<version>12345678</ve");
    seeds.Add("tag_at_end", product + "<version>");
    // Without the s suffix the literal would end at its leading zero byte and add nothing to the
    // product name.
    seeds.Add("zero_byte_first", product + "\0<version>4.1</version>"s);
    // The first version in the text belongs to another product, so taking the first tag found
    // would give 9.9 instead of 4.2.
    seeds.Add("other_product_first", "<product>Other<version>9.9</version></product><product>" +
                                         product + "<version>4.2</version></product>");
    seeds.Add("no_product", "<version>4.1</version>");
    seeds.Add("utf16", utf16);
    // The product and its version stand in an entity definition, so the body shows them just to a
    // parser that expands entities.
    seeds.Add("doctype_entities",
              "<!DOCTYPE p [<!ENTITY v \"" + product + "<version>6.6</version>\">]><p>&v;</p>");
    seeds.Add("empty", "");
}

// fuzz_nss_rows' framing (FuzzNssRows.cpp): a tag, a two-byte length, the bytes.
enum class NssTag : char {
    // These numbers are written out as the tag byte, so they must stay in step with the ones the
    // target reads.
    Class = 0,
    Label = 1,
    Value = 2,
    Issuer = 3,
    Serial = 4,
    Id = 5,
    NssServer = 6,
    NssClient = 7,
    NssCodeSigning = 8,
    NssEmail = 9,
    Server = 10,
    Client = 11,
    CodeSigning = 12,
    Email = 13,
    CertHash = 14,
    // Sent with no bytes, as 0F 00 00, to separate one row's attributes from the next.
    NewRow = 15,
    KeyId = 16,
};

// The length goes high byte first: 300 bytes give 01 2C. Two bytes hold at most 65535, so longer
// values must not be passed.
std::string Attr(NssTag tag, std::string_view bytes = {}) {
    return std::string{static_cast<char>(tag), static_cast<char>(bytes.size() >> 8),
                       static_cast<char>(bytes.size())} +
           std::string(bytes);
}

// Issuer, serial and id are fixed so that the trust and key rows in the seeds can repeat them and
// refer to this certificate.
std::string CertificateRow(const std::string& der, std::string_view label) {
    return Attr(NssTag::Class, "\0\0\0\x01"s) + Attr(NssTag::Label, label) +
           Attr(NssTag::Value, der) + Attr(NssTag::Issuer, "issuer") +
           Attr(NssTag::Serial, "\x02\x01\x01"s) + Attr(NssTag::Id, "key id");
}

// Returns the 32 raw digest bytes, not hex text. The string gets its full size first because
// SHA256 writes straight into its buffer.
std::string Sha256Of(const std::string& der) {
    std::string digest(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(der.data()), der.size(),
           reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

void WriteNssRowsSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "fuzz_nss_rows");
    const std::string der = BaseCertificates()[0];
    // The s suffix keeps the zero byte in the middle, so the value is three bytes long.
    const std::string explicitNull = "\xA5\0\x5A"s;
    seeds.Add("nss_trust_and_key",
              CertificateRow(der, "seed") + Attr(NssTag::NewRow) +
                  Attr(NssTag::Class, "\xCE\x53\x43\x53") + Attr(NssTag::Issuer, "issuer") +
                  Attr(NssTag::Serial, "\x02\x01\x01"s) +
                  Attr(NssTag::NssServer, "\xCE\x53\x43\x52") +
                  Attr(NssTag::NssClient, "\xCE\x53\x43\x52") +
                  Attr(NssTag::NssEmail, "\xCE\x53\x43\x51") +
                  Attr(NssTag::NssCodeSigning, "\xCE\x53\x43\x5A") + Attr(NssTag::KeyId, "key id"));
    // The first trust row names the certificate by its hash, the second by issuer and serial.
    seeds.Add("pkcs11_trust",
              CertificateRow(der, "seed") + Attr(NssTag::NewRow) +
                  Attr(NssTag::Class, "\0\0\0\x0B"s) + Attr(NssTag::CertHash, Sha256Of(der)) +
                  Attr(NssTag::Server, "\0\0\0\x02"s) + Attr(NssTag::Client, "\0\0\0\x02"s) +
                  Attr(NssTag::Email, "\0\0\0\x03"s) + Attr(NssTag::CodeSigning, "\0\0\0\x04"s) +
                  Attr(NssTag::NewRow) + Attr(NssTag::Class, "\0\0\0\x0B"s) +
                  Attr(NssTag::Issuer, "issuer") + Attr(NssTag::Serial, "\x02\x01\x01"s) +
                  Attr(NssTag::Server, "\0\0\0\x01"s));
    // The marker stands once in place of the certificate and once as the label. The second row
    // also gives its id twice, first "key id" from CertificateRow and then the marker.
    seeds.Add("explicit_nulls", CertificateRow(explicitNull, "no DER") + Attr(NssTag::NewRow) +
                                    CertificateRow(der, explicitNull) +
                                    Attr(NssTag::Id, explicitNull) +
                                    Attr(NssTag::KeyId, explicitNull));
    seeds.Add("empty", "");
}

// Certificates that reach every kind of detail, one OpenSSL refuses, and the prefixes of
// one, which the walk must refuse too.
void WriteCertificateDetailsSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "fuzz_certificate_details");
    test::DetailedCertSpec detailed;
    // The second entry groups two attributes, and the comma in its CN could be mistaken for a
    // separator once the name is shown as text.
    detailed.subject = {{{"C", V_ASN1_PRINTABLESTRING, "DE"}},
                        {{"OU", V_ASN1_UTF8STRING, "Unit"}, {"CN", V_ASN1_UTF8STRING, "A, B"}}};
    detailed.extensions = {
        {"basicConstraints", "critical,CA:TRUE,pathlen:0"},
        {"keyUsage", "keyCertSign,digitalSignature"},
        {"extendedKeyUsage", "serverAuth,1.2.3.4"},
        {"subjectKeyIdentifier", "hash"},
        {"authorityKeyIdentifier", "keyid:always"},
        {"subjectAltName", "DNS:example.org,IP:2001:db8::1,email:a@b.example,RID:1.2.3.4"}};
    const std::string full = test::MakeDetailedCertDer(detailed);
    seeds.Add("all_extensions.der", full);
    // A step of seven keeps the number of files down while the cuts still fall at varying places
    // within the structure.
    for (std::size_t length = 0; length < full.size(); length += 7)
        seeds.Add("prefix_" + std::to_string(length), std::string_view(full).substr(0, length));
    test::DetailedCertSpec edwards;
    edwards.key = test::TestKey::Ed25519;
    edwards.version = 1;
    // A negative serial can be encoded although RFC 5280 asks for a positive one, so reading code
    // has to cope with the sign.
    edwards.serial = -1;
    seeds.Add("ed25519_v1.der", test::MakeDetailedCertDer(edwards));
    CertSpec refused;
    // C0 AF is an overlong form: it decodes to 0x2F, which needs just one byte. The last value
    // puts the bytes in raw, past OpenSSL's own check.
    refused.subject = {{"CN", V_ASN1_UTF8STRING, "\xC0\xAF", true}};
    seeds.Add("refused_name.der", MakeCertDer(refused));
    seeds.Add("empty", "");
}

} // namespace
} // namespace brackenfold::fuzz

// Each writer owns a separate folder, so their order does not matter. A wrong argument count
// returns 2 before anything on disk is touched.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_corpus OUTDIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    brackenfold::fuzz::WriteCertReaderSeeds(root);
    brackenfold::fuzz::WriteNameTextSeeds(root);
    brackenfold::fuzz::WriteReportSeeds(root);
    brackenfold::fuzz::WriteVersionSeeds(root);
    brackenfold::fuzz::WriteNssRowsSeeds(root);
    brackenfold::fuzz::WriteCertificateDetailsSeeds(root);
    return 0;
}
