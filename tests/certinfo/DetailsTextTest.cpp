/*
 * Checks the labelled lines that DescribeCertificate makes from a certificate's details, and the
 * files that ExportCertificate writes. The description is tested on hand-filled details with a
 * fixed current time, so the remaining days do not depend on the clock. The export goes through
 * the real file operations into a temporary folder and is read back byte for byte.
 */
#include "certinfo/DetailsText.h"
#include "certinfo/CertificateExport.h"
#include "report/FileOps.h"
#include "util/TempDir.h"
#include "util/TestCerts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace brackenfold {
namespace {

// Keeps order and duplicates, so comparing the result checks the whole list at once.
std::vector<std::string> Labels(const std::vector<DetailsLine>& lines) {
    std::vector<std::string> labels;
    for (const auto& line : lines)
        labels.push_back(line.label);
    return labels;
}

// Returns the first line with the label, or null. The pointer leads into the given vector and is
// valid only as long as that lives; for a temporary, that is to the end of the full expression.
const DetailsLine* Find(const std::vector<DetailsLine>& lines, const std::string& label) {
    for (const auto& line : lines) {
        if (line.label == label)
            return &line;
    }
    return nullptr;
}

TEST(DetailsText, ListsWhatTheCertificateHasInOrderAndSaysWhatCouldNotBeDecoded) {
    const FileTime now = FileTimeFromCivil(2026, 12, 17, 0, 0, 0);
    CertificateDetails details;
    details.subjectDN = "CN=A";
    details.issuerDN = "CN=B";
    details.notBefore = FileTimeFromCivil(2026, 1, 1, 0, 0, 0);
    // 23 and a half days after now: 14 to the end of December, then 9 and a half. The expected 23
    // shows that part days are dropped.
    details.notAfter = FileTimeFromCivil(2027, 1, 9, 12, 0, 0);
    details.sha256 = "AA";
    details.sha1 = "BB";
    details.subjectAltNames = {"DNS: a.example", "DNS: b.example"};
    StoredCertificate stored{{}, "the NSS database /db, nickname n", {"SSL: trusted CA (C)"}};

    details.fullyDecoded = false;
    const auto partly = DescribeCertificate(details, stored, now);
    // Details left unset, such as the public key and the serial, get no line at all.
    EXPECT_EQ(Labels(partly),
              (std::vector<std::string>{
                  "Subject", "Issuer", "Valid from", "Valid to", "State", "SHA-256 fingerprint",
                  "SHA-1 fingerprint", "Subject alternative names", "Stored in", "Trust", "Note"}));
    EXPECT_EQ(Find(partly, "State")->value, "valid, expires in 23 days");
    EXPECT_EQ(Find(partly, "Valid to")->value, "2027-01-09T12:00:00Z");
    // Several names share one line's value, separated by newlines.
    EXPECT_EQ(Find(partly, "Subject alternative names")->value, "DNS: a.example\nDNS: b.example");
    EXPECT_EQ(Find(partly, "Note")->value, kPartlyDecodedText);

    details.fullyDecoded = true;
    details.version = 3;
    details.basicConstraints = "not a CA";
    // Once everything is decoded the note has to disappear, not just become empty.
    EXPECT_EQ(Find(DescribeCertificate(details, stored, now), "Note"), nullptr);
    EXPECT_EQ(Find(DescribeCertificate(details, stored, now), "Basic constraints")->value,
              "not a CA");
}

// Binary mode keeps line ends as they are, which matters for comparing DER.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CertificateExport, WritesPemOrDerAndSaysWhenItCannot) {
    test::TempDir folder;
    const std::string der = test::MakeCertDer(test::CertNamed("Exported"));
    // A view of der, which therefore has to outlive the exports.
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(der.data()), der.size());
    ASSERT_EQ(ExportCertificate(SystemFileOps(), (folder / "a.cer").string(), bytes,
                                CertificateFileType::Der),
              0);
    EXPECT_EQ(ReadWhole(folder / "a.cer"), der);
    ASSERT_EQ(ExportCertificate(SystemFileOps(), (folder / "a.pem").string(), bytes,
                                CertificateFileType::Pem),
              0);
    EXPECT_EQ(ReadWhole(folder / "a.pem"), test::PemFromDer(der));
    EXPECT_EQ(CertificatePem(bytes), test::PemFromDer(der));

    // The parent folder does not exist, so the file cannot be created and the result must be
    // something other than 0, which means success.
    EXPECT_NE(ExportCertificate(SystemFileOps(), (folder / "missing" / "a.pem").string(), bytes,
                                CertificateFileType::Pem),
              0);
}

} // namespace
} // namespace brackenfold
