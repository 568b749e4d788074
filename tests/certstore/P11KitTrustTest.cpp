/*
 * Writes p11-kit module configurations and trust source folders of its own, then checks what
 * ReadP11KitTrust reports for them. P11KitTestConfig supplies the temporary folder and the home.
 * Tests fill a source folder, name it in the trust module's paths, read, and compare certificates
 * found by their label. Configuration has to be written before the read, and a test that tries
 * several configurations reads anew after each change.
 */
#include "certstore/posix/P11KitTrust.h"

#include "util/P11KitTestConfig.h"
#include "util/TestCerts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;

struct Expected {
    std::string label;
    std::string der;
    bool anchor;
    bool distrusted;
    // Empty when no writable path may be reported, as for a bundle file or a path too long to be
    // given whole.
    std::string writableTokenPath;
};

// Gives the first certificate with that label, so labels must be unique within a test. The pointer
// leads into the result and is valid only as long as that lives; null means no match.
const P11KitCertificate* Find(const P11KitTrustResult& result, const std::string& label) {
    for (const P11KitCertificate& certificate : result.certificates) {
        if (certificate.label == label)
            return &certificate;
    }
    return nullptr;
}

void ExpectCertificate(const P11KitTrustResult& result, const Expected& expected) {
    const P11KitCertificate* certificate = Find(result, expected.label);
    // ASSERT leaves only this helper, not the test that called it. The null pointer is not
    // followed, and a caller's loop goes on to its next certificate.
    ASSERT_NE(certificate, nullptr) << expected.label;
    EXPECT_EQ(std::string(certificate->der.begin(), certificate->der.end()), expected.der)
        << expected.label;
    EXPECT_EQ(certificate->anchor, expected.anchor) << expected.label;
    EXPECT_EQ(certificate->distrusted, expected.distrusted) << expected.label;
    EXPECT_EQ(certificate->writableTokenPath, expected.writableTokenPath) << expected.label;
}

class P11KitTrustTest : public testing::Test {
protected:
    void WriteModule(const std::string& name, const std::string& text) const {
        m_config.WriteModule(name, text);
    }

    void WriteTrustModule(const std::string& paths,
                          const std::string& more = "trust-policy: yes\n") const {
        // The second argument is the text for the module's other settings; the default makes it a
        // trust policy module, without which its certificates are not read.
        m_config.WriteTrustModule(paths, more);
    }

    // A source folder as p11-kit's trust module reads it, with one certificate in anchors/.
    std::string MakeSource(const std::string& name, const std::string& anchorDer) const {
        const fs::path source = m_temp / name;
        fs::create_directories(source / "anchors");
        fs::create_directories(source / "blocklist");
        test::WriteFile(source / "anchors" / "anchor.pem", test::PemFromDer(anchorDer));
        // Returned as a string because it serves twice: in the module's paths and as the writable
        // token path to expect.
        return source.string();
    }

    // Must stay ahead of the two references below, which are bound to what it returns; members are
    // initialized in the order they are declared.
    test::P11KitTestConfig m_config;
    const test::TempDir& m_temp = m_config.Folder();
    const std::string& m_home = m_config.Home();
};

// Where a file lies decides what its certificate counts as: anchors/ makes it an anchor,
// blocklist/ makes it distrusted, and the top of the source folder makes it neither.
TEST_F(P11KitTrustTest, ReadsAnchorsDistrustAndPlainCertificatesWithTheirTokens) {
    const std::string anchor = test::MakeCertDer(test::CertNamed("First Anchor"));
    const std::string second = test::MakeCertDer(test::CertNamed("Second Anchor"));
    const std::string blocked = test::MakeCertDer(test::CertNamed("Blocked"));
    const std::string plain = test::MakeCertDer(test::CertNamed("Plain"));
    const std::string bundled = test::MakeCertDer(test::CertNamed("Bundled"));
    const std::string source = MakeSource("source", anchor);
    test::WriteFile(fs::path(source) / "anchors" / "second.pem", test::PemFromDer(second));
    test::WriteFile(fs::path(source) / "blocklist" / "blocked.pem", test::PemFromDer(blocked));
    test::WriteFile(fs::path(source) / "plain.pem", test::PemFromDer(plain));
    // A file named in the paths is a token of anchors of its own, and never a writable one.
    const fs::path bundle = m_temp / "bundle.pem";
    test::WriteFile(bundle, test::PemFromDer(bundled));
    // A colon separates the paths. The bundle is named last, which the check on the last
    // certificate relies on.
    WriteTrustModule(source + ":" + bundle.string());

    const P11KitTrustResult result = ReadP11KitTrust();

    EXPECT_TRUE(result.trustModuleFound);
    EXPECT_TRUE(result.readable) << result.problem;
    EXPECT_EQ(result.certificates.size(), 5u);
    for (const Expected& expected : {
             Expected{"First Anchor", anchor, true, false, source},
             Expected{"Second Anchor", second, true, false, source},
             Expected{"Blocked", blocked, false, true, source},
             Expected{"Plain", plain, false, false, source},
             Expected{"Bundled", bundled, true, false, ""},
         })
        ExpectCertificate(result, expected);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was read.
    ASSERT_FALSE(result.certificates.empty());
    EXPECT_EQ(result.certificates.back().label, "Bundled") << "tokens come in the paths' order";
}

// p11-kit's trust module has 64 bytes for the token's path: a path that fills them may be cut.
TEST_F(P11KitTrustTest, TokenPathIsGivenOnlyWhenItFitsTheSlotDescription) {
    // 63 is the longest path that leaves a byte of the field unused, 64 fills it exactly and 90
    // runs over.
    for (const std::size_t length : {63u, 64u, 90u}) {
        // The added one is the slash before the source's name. With a temporary path of 30
        // characters, base is 31 and a name of 32 x's gives 63.
        const std::size_t base = m_temp.Path().string().size() + 1;
        // Without this the unsigned subtraction below could wrap around and ask for a gigantic
        // name.
        ASSERT_LT(base, length);
        const std::string anchor = test::MakeCertDer(test::CertNamed("Anchor"));
        const std::string source = MakeSource(std::string(length - base, 'x'), anchor);
        ASSERT_EQ(source.size(), length);
        WriteTrustModule(source);

        const P11KitTrustResult result = ReadP11KitTrust();

        EXPECT_TRUE(result.readable) << result.problem;
        // The certificate is read at all three lengths; only the path is held back from 64 on,
        // since a cut path would name a different folder.
        ExpectCertificate(result, {"Anchor", anchor, true, false, length < 64 ? source : ""});
        fs::remove_all(source);
    }
}

TEST_F(P11KitTrustTest, UserTrustPathFollowsHome) {
    const std::string anchor = test::MakeCertDer(test::CertNamed("User Anchor"));
    const fs::path userSource = fs::path(m_home) / ".local/share/pki/trust-source";
    fs::create_directories(userSource / "anchors");
    test::WriteFile(userSource / "anchors" / "user.pem", test::PemFromDer(anchor));
    WriteTrustModule("~/.local/share/pki/trust-source");

    const P11KitTrustResult result = ReadP11KitTrust();

    EXPECT_TRUE(result.readable) << result.problem;
    // The "~" has to come out as the test's home. The full path must also stay below 64 bytes, or
    // an empty one would be reported.
    ExpectCertificate(result, {"User Anchor", anchor, true, false, userSource.string()});
}

TEST_F(P11KitTrustTest, ModulesWithoutTrustPolicyOrDisabledHereAreNotRead) {
    const std::string source =
        MakeSource("source", test::MakeCertDer(test::CertNamed("Never Read")));
    // Each entry is a reason for the module not to count: absent, silent about trust policy,
    // refusing it, limited to another program, or disabled for this very test program.
    const std::vector<std::optional<std::string>> configs = {
        std::nullopt, // no module configured at all
        "",
        "trust-policy: no\n",
        "trust-policy: yes\nenable-in: some-other-program\n",
        std::string("trust-policy: yes\ndisable-in: ") + program_invocation_short_name + "\n",
    };
    for (const std::optional<std::string>& config : configs) {
        // Clears away the previous round's module, so that the entry without a value really runs
        // with none.
        m_config.RemoveModule("p11-kit-trust");
        if (config)
            WriteTrustModule(source, *config);

        const P11KitTrustResult result = ReadP11KitTrust();

        const std::string what = config.value_or("(no module)");
        EXPECT_FALSE(result.trustModuleFound) << what;
        // Finding no trust module is not a failure: readable stays true, unlike the case of a
        // module that cannot start.
        EXPECT_TRUE(result.readable) << what << ": " << result.problem;
        EXPECT_TRUE(result.certificates.empty()) << what;
    }
}

TEST_F(P11KitTrustTest, ModuleThatFailsIsNamedAndTheOthersStillCount) {
    // A module served by a program that quits at once never gets through its C_Initialize.
    WriteModule("broken", "remote: |/bin/false\ntrust-policy: yes\n");
    const std::string anchor = test::MakeCertDer(test::CertNamed("Still Read"));
    const std::string source = MakeSource("source", anchor);
    WriteTrustModule(source);

    const P11KitTrustResult result = ReadP11KitTrust();

    EXPECT_TRUE(result.trustModuleFound);
    // One failed module is enough to clear readable, even though the other one delivered its
    // certificates. The problem text must name the module that failed and not the one that worked.
    EXPECT_FALSE(result.readable);
    EXPECT_NE(result.problem.find("broken"), std::string::npos) << result.problem;
    EXPECT_EQ(result.problem.find("p11-kit-trust"), std::string::npos) << result.problem;
    ExpectCertificate(result, {"Still Read", anchor, true, false, source});
}

} // namespace
} // namespace brackenfold
