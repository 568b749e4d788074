#include "certstore/der/CertificateFields.h"

#include "util/TestCerts.h"

#include "util/TimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace brackenfold {
namespace {

using namespace std::string_literals;
using test::CalendarTime;
using test::CertSpec;
using test::MakeCertDer;
using test::NameSpec;

const std::string kReplacement = "\xEF\xBF\xBD";

ByteSpan Bytes(const std::string& der) {
    return {reinterpret_cast<const std::uint8_t*>(der.data()), der.size()};
}

StoreCertificate ReadFields(const std::string& der) {
    StoreCertificate out;
    CertificateFieldReader reader;
    EXPECT_TRUE(reader.Read(Bytes(der), out));
    return out;
}

struct NameCase {
    const char* label;
    NameSpec subject;
    std::optional<std::string> expected;
    std::optional<std::string> altEmail = std::nullopt;
};

// Names the case in gtest's messages (instead of a dump of its bytes).
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.label;
}

class SubjectName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SubjectName, IsTheSimpleDisplayName) {
    const NameCase& c = GetParam();
    CertSpec recipe;
    recipe.subject = c.subject;
    recipe.issuer = NameSpec{{"CN", V_ASN1_UTF8STRING, "Issuing CA"}};
    recipe.subjectAltEmail = c.altEmail;
    const StoreCertificate cert = ReadFields(MakeCertDer(recipe));
    EXPECT_EQ(cert.subjectName, c.expected);
    EXPECT_EQ(cert.issuerName, "Issuing CA");
}

constexpr int kUtf8 = V_ASN1_UTF8STRING;
constexpr int kPrintable = V_ASN1_PRINTABLESTRING;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SubjectName, ::testing::Values(
    NameCase{"common_name", {{"C", kPrintable, "DE"}, {"O", kUtf8, "Org"}, {"CN", kUtf8, "Example Root"}}, "Example Root"},
    NameCase{"first_common_name", {{"CN", kUtf8, "First"}, {"CN", kUtf8, "Second"}}, "First"},
    NameCase{"first_unit_without_cn", {{"O", kUtf8, "Org"}, {"OU", kUtf8, "Unit A"}, {"OU", kUtf8, "Unit B"}}, "Unit A"},
    NameCase{"organization", {{"C", kPrintable, "DE"}, {"O", kUtf8, "Org"}, {"emailAddress", V_ASN1_IA5STRING, "a@b.example"}}, "Org"},
    NameCase{"email_in_name", {{"C", kPrintable, "DE"}, {"emailAddress", V_ASN1_IA5STRING, "pki@example.org"}}, "pki@example.org"},
    NameCase{"email_in_alt_name", {{"C", kPrintable, "DE"}}, "alt@example.org", "alt@example.org"},
    NameCase{"alt_name_only", {}, "alt@example.org", "alt@example.org"},
    NameCase{"cn_before_alt_name", {{"CN", kUtf8, "Name"}}, "Name", "alt@example.org"},
    NameCase{"first_attribute_of_any_kind", {{"L", kUtf8, "Berlin"}, {"C", kPrintable, "DE"}}, "Berlin"},
    NameCase{"empty_subject", {}, std::nullopt},
    NameCase{"empty_common_name", {{"CN", kUtf8, ""}, {"O", kUtf8, "Org"}}, ""},
    NameCase{"bmp_string", {{"CN", V_ASN1_BMPSTRING, "\x00M\x00\xFC\x00n\x00""c\x00h"s}}, "M\xC3\xBCnch"},
    NameCase{"universal_string", {{"CN", V_ASN1_UNIVERSALSTRING, "\x00\x00\x00\xE9"s}}, "\xC3\xA9"},
    NameCase{"utf8_accents", {{"CN", kUtf8, "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale"}}, "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale"},
    NameCase{"teletex_as_latin1", {{"CN", V_ASN1_T61STRING, "Caf\xE9"}}, "Caf\xC3\xA9"},
    NameCase{"control_characters", {{"CN", kUtf8, "Evil\r\nName\x1B"}}, "Evil" + kReplacement + kReplacement + "Name" + kReplacement},
    NameCase{"embedded_nul", {{"CN", V_ASN1_IA5STRING, "bank.example\0.evil.example"s}}, "bank.example" + kReplacement + ".evil.example"},
    NameCase{"bidi_override", {{"CN", kUtf8, "invoice\xE2\x80\xAEgpj.exe"}}, "invoice" + kReplacement + "gpj.exe"},
    NameCase{"cn_of_6000_bytes", {{"CN", kUtf8, std::string(6000, 'A')}}, std::string(4999, 'A')}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST(IssuerName, TakesNoAltNameAndFollowsEachCertificate) {
    CertSpec recipe;
    recipe.subject = {{"C", kPrintable, "DE"}};
    recipe.subjectAltEmail = "alt@example.org";
    CertificateFieldReader reader;
    StoreCertificate out;
    ASSERT_TRUE(reader.Read(Bytes(MakeCertDer(recipe)), out));
    EXPECT_EQ(out.subjectName, "alt@example.org");
    EXPECT_EQ(out.issuerName, "DE"); // the issuer is the same Name; no alternative name there

    // The same reader goes on to certificates of other issuers and of no issuer name.
    recipe.issuer = NameSpec{{"OU", kUtf8, "Other Issuer"}};
    ASSERT_TRUE(reader.Read(Bytes(MakeCertDer(recipe)), out));
    EXPECT_EQ(out.issuerName, "Other Issuer");
    recipe.issuer = NameSpec{};
    ASSERT_TRUE(reader.Read(Bytes(MakeCertDer(recipe)), out));
    EXPECT_EQ(out.issuerName, std::nullopt);
}

struct TimeCase {
    const char* label;
    CalendarTime time;
    const char* dateText;
};

void PrintTo(const TimeCase& c, std::ostream* out) {
    *out << c.label;
}

class ValidityTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ValidityTime, ConvertsExactlyInUtc) {
    const TimeCase& c = GetParam();
    CertSpec recipe;
    recipe.notBefore = c.time;
    recipe.notAfter = c.time;
    const StoreCertificate cert = ReadFields(MakeCertDer(recipe));
    const FileTime expected = FileTimeFromCivil(c.time.year, c.time.month, c.time.day, c.time.hour,
                                                c.time.minute, c.time.second);
    EXPECT_EQ(cert.notBefore, expected);
    EXPECT_EQ(cert.notAfter, expected);
    EXPECT_EQ(FormatCertDate(cert.notAfter), c.dateText);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ValidityTime, ::testing::Values(
    TimeCase{"first_utc_time_year", {1950, 1, 1, 0, 0, 0}, "01/01/1950"},
    TimeCase{"last_utc_time_year", {2049, 12, 31, 23, 59, 59}, "12/31/2049"},
    TimeCase{"first_generalized_year", {2050, 1, 1, 0, 0, 0}, "01/01/2050"},
    TimeCase{"generalized_before_2050", {2049, 6, 30, 12, 0, 0, true}, "06/30/2049"},
    TimeCase{"year_9999", {9999, 12, 31, 23, 59, 59}, "12/31/9999"},
    TimeCase{"leap_day", {2024, 2, 29, 12, 0, 0}, "02/29/2024"},
    TimeCase{"leap_day_of_2000", {2000, 2, 29, 0, 0, 0, true}, "02/29/2000"},
    TimeCase{"before_2038", {2038, 1, 19, 3, 14, 8}, "01/19/2038"},
    TimeCase{"just_before_midnight", {2030, 12, 31, 23, 30, 0}, "12/31/2030"}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

// The dates must not move with the machine's time zone, whichever side of UTC it is on.
TEST(ValidityTime, IgnoresTheLocalTimeZone) {
    CertSpec recipe;
    recipe.notBefore = {2030, 1, 1, 0, 10, 0};
    recipe.notAfter = {2030, 12, 31, 23, 30, 0};
    const std::string der = MakeCertDer(recipe);
    const char* saved = std::getenv("TZ");
    const std::optional<std::string> previous =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    // UTC+14 as on Kiritimati, UTC-11 as in Pago Pago, and UTC.
    for (const char* zone : {"XXX-14", "XXX+11", "UTC0"}) {
        test::SetTimeZone(zone);
        const StoreCertificate cert = ReadFields(der);
        EXPECT_EQ(FormatCertDate(cert.notBefore), "01/01/2030") << zone;
        EXPECT_EQ(FormatCertDate(cert.notAfter), "12/31/2030") << zone;
    }
    test::SetTimeZone(previous ? previous->c_str() : nullptr);
}

TEST(CertificateFields, RefusesWhatIsNoCertificate) {
    const std::string der = MakeCertDer(CertSpec{});
    CertificateFieldReader reader;
    StoreCertificate out;
    EXPECT_FALSE(reader.Read(Bytes(der).first(der.size() - 1), out));
    EXPECT_FALSE(reader.Read(Bytes("\x30\x03\x02\x01\x01"s), out));
    EXPECT_FALSE(reader.Read({}, out));
}

} // namespace
} // namespace brackenfold
