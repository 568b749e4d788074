#include "certstore/FileTime.h"
#include "cli/ListCommand.h"

#include "util/PlatformTestStores.h"
#include "util/TempDir.h"
#include "util/TestCerts.h"
#include "util/TimeZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

using test::CertSpec;
using test::NameAttribute;

// Every subject carries this, so that certificates the user's stores already hold stay out.
constexpr const char* kMark = "Bracken test";

CertSpec Named(std::vector<NameAttribute> subject, std::vector<NameAttribute> issuer) {
    CertSpec recipe;
    recipe.subject = std::move(subject);
    recipe.issuer = std::move(issuer);
    return recipe;
}

// A BMPString's contents for ASCII text.
std::string Utf16BigEndian(const std::string& ascii) {
    std::string bytes;
    for (char c : ascii)
        bytes += {'\0', c};
    return bytes;
}

NameAttribute Utf8(const char* type, std::string value) {
    return {type, V_ASN1_UTF8STRING, std::move(value)};
}

// Names and dates where a platform's own name decoding and time conversion could differ from
// ours: the display name's choice of attribute, every kind of character the row makes safe,
// text past the row's length, and both time encodings at their edges.
std::vector<std::pair<std::string, CertSpec>> Certificates() {
    const std::string mark = kMark;
    std::vector<std::pair<std::string, CertSpec>> made;
    auto add = [&](const char* store, CertSpec recipe) {
        made.emplace_back(store, std::move(recipe));
    };
    add("MY", Named({Utf8("O", "Org"), Utf8("CN", mark + " plain")}, {Utf8("CN", mark + " CA")}));
    add("MY", Named({Utf8("CN", mark + " Zürich Ελλάδα 東京 🌿")}, {Utf8("O", mark + " org only")}));
    add("MY", Named({Utf8("OU", mark + " unit"), Utf8("O", "Org")}, {Utf8("OU", mark + " unit")}));
    add("MY", Named({Utf8("CN", mark + " tab\there\x01\x7f line\nbreak")},
                    {Utf8("CN", mark + " \u202Eevil\u202C \u200Fmark")}));
    add("MY", Named({{"emailAddress", V_ASN1_IA5STRING, "bracken-test@example.org"}},
                    {{"CN", V_ASN1_BMPSTRING, Utf16BigEndian(mark + " BMP")}}));
    add("Disallowed",
        Named({Utf8("CN", mark + " long " + std::string(6000, 'A'))}, {Utf8("CN", mark + " CA")}));
    std::string umlauts;
    for (int i = 0; i < 3000; ++i)
        umlauts += "ü";
    add("Disallowed", Named({Utf8("CN", mark + " " + umlauts)}, {Utf8("CN", mark + " CA")}));
    CertSpec old = Named({Utf8("CN", mark + " expired")}, {Utf8("CN", mark + " CA")});
    old.notBefore = {1999, 12, 31, 23, 59, 59};
    old.notAfter = {2000, 1, 1, 0, 0, 0};
    add("Disallowed", old);
    CertSpec future = Named({Utf8("CN", mark + " not yet valid")}, {Utf8("CN", mark + " CA")});
    future.notBefore = {2049, 12, 31, 23, 59, 59};
    future.notAfter = {2050, 1, 1, 0, 0, 0, true};
    add("Disallowed", future);
    return made;
}

std::vector<std::string> OurLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.find(kMark) != std::string::npos ||
            line.find("bracken-test@") != std::string::npos)
            lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> GoldenLines() {
    std::istringstream in(test::ReadFile(BRACKENFOLD_LIST_GOLDEN));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The same certificates in the platform's own stores print the same lines on every platform:
// one file of expected lines serves the POSIX and the Windows build.
TEST(ListPlatformStores, PrintsWhatEveryPlatformPrints) {
    test::SetTimeZone("UTC0");
    test::PlatformTestStores stores;
    for (const auto& [store, recipe] : Certificates())
        ASSERT_TRUE(stores.Add(store, test::MakeCertDer(recipe))) << store;
    std::ostringstream out, err;
    const FileTime now = FileTimeFromCivil(2026, 12, 18, 0, 0, 0);
    EXPECT_EQ(RunListCommand(*stores.NewServices(), out, err, now), 0);
    const std::vector<std::string> lines = OurLines(out.str());
    const std::vector<std::string> golden = GoldenLines();
    ASSERT_EQ(lines.size(), golden.size());
    // Compared line by line: a whole mismatch of lines this long would bury the difference.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i] == golden[i]) << "line " << i + 1 << ": " << lines[i].substr(0, 160);
    test::SetTimeZone(nullptr);
}

} // namespace
} // namespace brackenfold
