/*
 * Checks the JSON form of the certificate list from the bottom up: the escaping of single strings,
 * the layout the writer gives an array of objects, and the whole list command over fake stores.
 * Most results are parsed back with a real JSON library, so that validity is not judged by
 * comparing text alone. The fixture runs the command, keeps the raw text for tests that need it
 * and returns the parsed value. Fields come from two places, the scan's entry and the certificate
 * read back, and those of the second kind are null when reading back fails.
 */
#include "cli/JsonList.h"
#include "cli/ListCommand.h"

#include "fakes/FakeStoreServices.h"
#include "util/TestCerts.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sstream>

namespace brackenfold {
namespace {

using Json = nlohmann::ordered_json;

// The result includes the surrounding quotes, so it is a complete JSON value that can be parsed by
// itself.
std::string JsonString(std::string_view text) {
    std::ostringstream out;
    WriteJsonString(out, text);
    return out.str();
}

// What must never stand raw in the output: C0 and C1 controls, DEL, U+2028 and U+2029.
bool HasRawBreakingCharacter(std::string_view text) {
    // Bytes are compared as unsigned, since with a signed char every byte from 0x80 up would be
    // negative and count as a control. C1 controls are two bytes in UTF-8, C2 followed by 80 to
    // 9F. At the end of the text the next byte counts as 0 and substr gives a shorter piece, so
    // neither matches there.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte < 0x20 || byte == 0x7F || (byte == 0xC2 && next >= 0x80 && next <= 0x9F) ||
            text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9")
            return true;
    }
    return false;
}

TEST(JsonString, EscapesWhatCouldBreakTheOutputAsItPromises) {
    EXPECT_EQ(JsonString(std::string("\"\\\n\t\x01\x7F\xC2\x9B\xE2\x80\xA8\0", 12)),
              R"("\"\\\n\t\u0001\u007F\u009B\u2028\u0000")");
    EXPECT_EQ(JsonString(""), R"("")");
}

// Parsed back by a real parser (which refuses invalid UTF-8), every string reads as the
// text given, each ill-formed sequence as U+FFFD.
TEST(JsonString, RoundTripsHostileTextToValidUtf8) {
    std::string controls;
    // Starts at 0, so a null byte comes first; appending single characters keeps it, where a C
    // string would end.
    for (int c = 0; c < 0x20; ++c)
        controls += static_cast<char>(c);
    controls += '\x7F';
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        std::string parsed;
    };
    // A sequence cut short counts as one error, so E2 82 gives a single U+FFFD. Where the second
    // byte can never follow the first, each byte counts: ED A0 80 gives three and F4 90 80 80
    // four. C2 A0 lies just past the C1 range and must stay as it is. The literal with FF is split
    // because the hex escape would otherwise take in the b.
    const Case cases[] = {
        {"plain ASCII", "plain ASCII"},
        {controls, controls},
        {"say \"hi\" \\ path\\to", "say \"hi\" \\ path\\to"},
        {"C1 \xC2\x80 \xC2\x85 \xC2\x9F, then \xC2\xA0",
         "C1 \xC2\x80 \xC2\x85 \xC2\x9F, then \xC2\xA0"},
        {"line\xE2\x80\xA8para\xE2\x80\xA9", "line\xE2\x80\xA8para\xE2\x80\xA9"},
        {"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"cut \xE2\x82", "cut " + fffd},
        {"cut \xE2\x82x", "cut " + fffd + "x"},
        {"overlong \xC0\xAF", "overlong " + fffd + fffd},
        {"surrogate \xED\xA0\x80", "surrogate " + fffd + fffd + fffd},
        {"past U+10FFFF \xF4\x90\x80\x80", "past U+10FFFF " + fffd + fffd + fffd + fffd},
        {"lone trail \x80\xBF", "lone trail " + fffd + fffd},
    };
    for (const Case& c : cases) {
        const std::string written = JsonString(c.text);
        SCOPED_TRACE(written);
        EXPECT_FALSE(HasRawBreakingCharacter(written));
        // Malformed JSON makes parse throw, which fails the test.
        const Json parsed = Json::parse(written);
        ASSERT_TRUE(parsed.is_string());
        EXPECT_EQ(parsed.get<std::string>(), c.parsed);
    }
}

TEST(JsonListWriter, PrettyPrintsAnArrayOfFlatObjects) {
    std::ostringstream empty;
    // With no object begun, the brackets stay together on one line.
    JsonListWriter(empty).Finish();
    EXPECT_EQ(empty.str(), "[]\n");

    std::ostringstream out;
    JsonListWriter json(out);
    json.BeginObject();
    json.String("name", "a\"b");
    json.Integer("days", -3);
    json.Boolean("readOnly", true);
    json.Null("serial");
    json.EndObject();
    // The second object shows that the comma stands after the first one only, and that an object
    // without members is written as {} with no line break inside.
    json.BeginObject();
    json.EndObject();
    json.Finish();
    EXPECT_EQ(out.str(), "[\n"
                         "  {\n"
                         "    \"name\": \"a\\\"b\",\n"
                         "    \"days\": -3,\n"
                         "    \"readOnly\": true,\n"
                         "    \"serial\": null\n"
                         "  },\n"
                         "  {}\n"
                         "]\n");
}

class ListJson : public ::testing::Test {
protected:
    static constexpr FileTime kDay = 86'400 * kTicksPerSecond;
    // Noon, while the certificate dates used with it are midnights, so that a part of a day is
    // left over when days are counted.
    const FileTime now = FileTimeFromCivil(2024, 6, 1, 12, 0, 0);

    // Runs the list over the shared services and checks the status. Each call replaces text, so a
    // test that looks at the raw output must do so before calling again.
    Json List(std::optional<int> days = std::nullopt, int expectedStatus = 0) {
        std::ostringstream out, err;
        EXPECT_EQ(RunListCommand(services, out, err, now, days, ListFormat::Json), expectedStatus);
        text = out.str();
        EXPECT_TRUE(text.ends_with("\n"));
        return Json::parse(text);
    }

    test::FakeStoreServices services;
    std::string text;
};

TEST_F(ListJson, WritesOneObjectPerCertificateWithEveryKeyInOrder) {
    // The names in this certificate differ on purpose from those of the scan entry below. That
    // shows which fields come from the bytes read back: subjectDN, issuerDN and serial.
    test::CertSpec recipe = test::CertNamed("Read Back");
    recipe.issuer = test::NameSpec{{"CN", V_ASN1_UTF8STRING, "Issuing CA"}};
    recipe.serial = 0x1234AB;
    const std::string der = test::MakeCertDer(recipe);
    StoreCertificate readable = test::MakeFakeCertificate(
        "Tab\there", "Issuing CA", FileTimeFromCivil(2020, 1, 15, 0, 0, 0),
        FileTimeFromCivil(2024, 6, 11, 0, 0, 0), 1);
    readable.location.path = "/stores/ROOT/a b.pem";
    // Read-back content is filed under the fingerprint. The anchor below gets none, so reading it
    // back fails.
    services.stored[readable.fingerprint] = {{der.begin(), der.end()}, "fake", {}};
    StoreCertificate anchor = test::MakeFakeCertificate("Anchor", "Anchor", 0, now - kDay, 2);
    // With no path, the source is expected as the fixed words for system trust, and the label does
    // not appear.
    anchor.location = {{}, 0, 0, true, CertSource::SystemTrust, "label"};
    services.stores["ROOT"] = {readable, anchor};

    const Json list = List();
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 2u);
    std::vector<std::string> keys;
    // Key order can be checked because the ordered JSON type keeps members as they were written;
    // the library's default type would sort them.
    for (const auto& [key, value] : list[0].items())
        keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"store", "storeName", "subject", "issuer", "subjectDN",
                                        "issuerDN", "serial", "notBefore", "notAfter", "state",
                                        "daysLeft", "sha256", "source", "readOnly"}));
    // From noon on June 1 to midnight on June 11 is nine and a half days, of which daysLeft counts
    // the nine full ones.
    const Json expected = {
        {"store", "ROOT"},
        {"storeName", "Root Certificates"},
        {"subject", "Tab here"},
        {"issuer", "Issuing CA"},
        {"subjectDN", "CN=Read Back"},
        {"issuerDN", "CN=Issuing CA"},
        {"serial", "1234AB"},
        {"notBefore", "2020-01-15T00:00:00Z"},
        {"notAfter", "2024-06-11T00:00:00Z"},
        {"state", "valid"},
        {"daysLeft", 9},
        {"sha256", FingerprintHex(readable.fingerprint)},
        {"source", "/stores/ROOT/a b.pem"},
        {"readOnly", false},
    };
    EXPECT_EQ(list[0], expected);

    // Not read back: no distinguished names, no serial number.
    EXPECT_TRUE(list[1]["subjectDN"].is_null());
    EXPECT_TRUE(list[1]["issuerDN"].is_null());
    EXPECT_TRUE(list[1]["serial"].is_null());
    EXPECT_EQ(list[1]["state"], "expired");
    // The anchor ended exactly one day before the fixed time, so the count goes below zero and
    // does not stop at 0.
    EXPECT_EQ(list[1]["daysLeft"], -1);
    EXPECT_EQ(list[1]["source"], "system trust");
    EXPECT_EQ(list[1]["readOnly"], true);
}

TEST_F(ListJson, ReadBackBytesThatAreNoCertificateGiveNulls) {
    StoreCertificate certificate = test::MakeFakeCertificate("Garbled", "Root", 0, now + kDay, 1);
    // Well-formed DER, a SEQUENCE holding the INTEGER 1, but no certificate. So the bytes are
    // found and decoding them is what fails, and the entry must still be listed with the names
    // from the scan.
    services.stored[certificate.fingerprint] = {{0x30, 0x03, 0x02, 0x01, 0x01}, "fake", {}};
    services.stores["CA"] = {certificate};
    const Json list = List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0]["subjectDN"].is_null());
    EXPECT_TRUE(list[0]["serial"].is_null());
    EXPECT_EQ(list[0]["subject"], "Garbled");
}

TEST_F(ListJson, ExpiringWithinKeepsWhatNeedsAttentionAndExitsThree) {
    services.stores["CA"] = {
        test::MakeFakeCertificate("Expired", "R", now - 90 * kDay, now - kDay, 1),
        test::MakeFakeCertificate("Future", "R", now + kDay, now + 90 * kDay, 2),
        test::MakeFakeCertificate("In 30 days", "R", now - kDay, now + 30 * kDay, 3),
        test::MakeFakeCertificate("In 31 days", "R", now - kDay, now + 31 * kDay, 4)};
    std::vector<std::string> subjects;
    // The returned value lives for the whole loop because the loop binds to it directly. The
    // second argument is the expected status, 3 as something was kept.
    for (const Json& certificate : List(30, 3))
        subjects.push_back(certificate["subject"].get<std::string>());
    EXPECT_EQ(subjects, (std::vector<std::string>{"Expired", "Future", "In 30 days"}));

    services.stores["CA"].erase(services.stores["CA"].begin(), services.stores["CA"].begin() + 3);
    // The empty array has to be named, as a default JSON value is null and would not be equal. The
    // raw text checked next comes from this call.
    EXPECT_EQ(List(30, 0), Json::array());
    EXPECT_EQ(text, "[]\n");
}

TEST_F(ListJson, AnEmptyListIsAnEmptyArray) {
    std::ostringstream out, err;
    // Calls the command directly because the fixture's helper drops the error stream. The notice
    // goes there, so the output alone is still valid JSON.
    EXPECT_EQ(RunListCommand(services, out, err, now, std::nullopt, ListFormat::Json), 0);
    EXPECT_EQ(out.str(), "[]\n");
    EXPECT_EQ(err.str(), "Could not find any SSL Certificate in your local System Store\n");
}

} // namespace
} // namespace brackenfold
