#include "certstore/CertDeletion.h"

#include "fakes/FakeStoreServices.h"

#include <gtest/gtest.h>

namespace brackenfold {
namespace {

using test::FakeStoreServices;
using test::MakeFakeCertificate;

const FileTime kFrom = FileTimeFromCivil(2020, 1, 15, 0, 0, 0);
const FileTime kTo = FileTimeFromCivil(2030, 1, 14, 0, 0, 0);

RowIdentity RowFor(const StoreCertificate& c, const char* store = "CA Certificates") {
    return {store, c.subjectName.value_or("unknown"), FormatCertDate(c.notBefore),
            FormatCertDate(c.notAfter), FingerprintHex(c.fingerprint)};
}

TEST(CheckCertificate, MatchesSubjectIgnoringCaseAndBothDates) {
    const auto cert = MakeFakeCertificate("Example CA", "Root", kFrom, kTo, 1);
    RowIdentity row = RowFor(cert);
    row.fingerprint.clear(); // as the comparison stands without a fingerprint
    EXPECT_TRUE(CheckCertificate(cert, row));
    row.subject = "EXAMPLE ca";
    EXPECT_TRUE(CheckCertificate(cert, row));
    row.subject = "Example C";
    EXPECT_FALSE(CheckCertificate(cert, row));
    row = RowFor(cert);
    row.issueDate = "01/16/2020";
    EXPECT_FALSE(CheckCertificate(cert, row));
    row = RowFor(cert);
    row.expiryDate = "01/14/2031";
    EXPECT_FALSE(CheckCertificate(cert, row));
}

TEST(CheckCertificate, NamelessCertificateMatchesOnItsDates) {
    auto cert = MakeFakeCertificate("", "Root", kFrom, kTo, 1);
    cert.subjectName.reset();
    RowIdentity row = RowFor(cert);
    EXPECT_EQ(row.subject, "unknown");
    EXPECT_TRUE(CheckCertificate(cert, row));
}

TEST(CheckCertificate, LongSubjectsMatchWhole) {
    const auto cert = MakeFakeCertificate(std::string(4999, 'x'), "Root", kFrom, kTo, 1);
    EXPECT_TRUE(CheckCertificate(cert, RowFor(cert)));
}

TEST(DeleteCertificateOfRow, DeletesTheSelectedOfTwoLookalikes) {
    FakeStoreServices services;
    const auto first = MakeFakeCertificate("Twin", "Root", kFrom, kTo, 1);
    const auto second = MakeFakeCertificate("twin", "Root", kFrom, kTo, 2);
    services.stores["CA"] = {first, second};
    EXPECT_EQ(DeleteCertificateOfRow(services, RowFor(second)), RowDeletion::Deleted);
    ASSERT_EQ(services.stores["CA"].size(), 1u);
    EXPECT_EQ(services.stores["CA"][0].fingerprint, first.fingerprint);
}

TEST(DeleteCertificateOfRow, ReportsEachOutcome) {
    FakeStoreServices services;
    const auto cert = MakeFakeCertificate("Gone", "Root", kFrom, kTo, 1);
    services.stores["CA"] = {};
    EXPECT_EQ(DeleteCertificateOfRow(services, RowFor(cert)), RowDeletion::NotFound);
    EXPECT_EQ(DeleteCertificateOfRow(services, RowFor(cert, "ROOT CERTIFICATES")),
              RowDeletion::NoStore); // store cannot be opened
    EXPECT_EQ(DeleteCertificateOfRow(services, RowFor(cert, "")), RowDeletion::NoStore);
    services.stores["CA"] = {cert};
    services.refuseDeletes = true;
    EXPECT_EQ(DeleteCertificateOfRow(services, RowFor(cert)), RowDeletion::Refused);
    services.stores["CA"][0].location.readOnly = true;
    EXPECT_EQ(DeleteCertificateOfRow(services, RowFor(cert)), RowDeletion::ReadOnly);
    EXPECT_EQ(services.stores["CA"].size(), 1u);
}

} // namespace
} // namespace brackenfold
