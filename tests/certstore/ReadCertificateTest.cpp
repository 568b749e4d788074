/*
 * Builds certificate stores in a temporary directory, scans them, and reads single certificates
 * back by what the scan recorded of them. The read must give the exact bytes, a description of the
 * place and the trust in words, or nothing once the source no longer holds that certificate.
 * Sources are added to the fixture's config first, then the services are built from it, then comes
 * the scan, and reading is last. A final group checks the wording of trust flags by itself, with
 * no store behind it.
 */
#include "PosixStoreFixture.h"

#include "certstore/CertScan.h"
#include "certstore/posix/TrustInWords.h"
#include "util/NssTestDb.h"
#include "util/P11KitTestConfig.h"
#include "util/TestCerts.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;
using test::CertNamed;
using test::MakeCertDer;
using test::NssTestDb;
using test::PemFromDer;
using test::WriteFile;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    // No char pointer converts to a byte, so these braces pick the iterator-range constructor
    // rather than a list of two elements.
    return {text.begin(), text.end()};
}

class ReadCertificate : public test::PosixStoreFixture {
protected:
    ReadCertificate() { config.nssBusyTimeout = std::chrono::milliseconds(200); }

    // Call this before building the services, since the new directory reaches them through config.
    // The reference stays good when more databases are added: the vector may move its pointers,
    // but not the databases they own.
    NssTestDb& AddDatabase(const std::string& name) {
        databases.push_back(std::make_unique<NssTestDb>(temp / name));
        config.nssDatabases.push_back(databases.back()->Directory());
        return *databases.back();
    }

    // Every certificate of every store, by subject.
    static std::map<std::string, StoreCertificate> Scan(StoreServices& services) {
        // Certificates with the same subject overwrite each other and those with none share the
        // empty key, so a test that looks one up must give it a subject of its own.
        std::map<std::string, StoreCertificate> bySubject;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a map.
        EXPECT_TRUE(ForEachCatalogCertificate(services, [&](const auto&, const auto& certificate) {
            bySubject[certificate.subjectName.value_or("")] = certificate;
            return true;
        }));
        return bySubject;
    }

    // Owns the databases until the test ends. As a member of the derived class it is destroyed
    // before the members of the base fixture.
    std::vector<std::unique_ptr<NssTestDb>> databases;
};

TEST_F(ReadCertificate, ReadsEachSourceBackWithWhereAndTrust) {
    test::P11KitTestConfig p11kit;
    const fs::path system = temp / "system-source";
    const std::string anchor = MakeCertDer(CertNamed("System Anchor"));
    const std::string blocked = MakeCertDer(CertNamed("Blocked"));
    WriteFile(system / "anchors/anchor.pem", PemFromDer(anchor));
    WriteFile(system / "blocklist/blocked.pem", PemFromDer(blocked));
    p11kit.WriteTrustModule(system.string());
    config.systemTrustFromP11Kit = true;

    const std::string der = MakeCertDer(CertNamed("Der File"));
    WriteFile(StoreDir("CA") / "a.der", der);
    // The second block a "TRUSTED CERTIFICATE", whose trust settings follow the certificate.
    const std::string first = PemFromDer(MakeCertDer(CertNamed("First Of Bundle")));
    const std::string second = MakeCertDer(CertNamed("Second Of Bundle"));
    // The lines outside the blocks count towards the position, so the second certificate is
    // expected at exactly bundle.size(), not at the length of the first block.
    const std::string bundle = "# bundle\n" + first + "between\n";
    // The length 2 is needed because the appended DER, an empty SEQUENCE, contains a null byte at
    // which a plain C string would end. The expected bytes of this certificate stop before these
    // two.
    WriteFile(StoreDir("CA") / "b.pem",
              bundle + PemFromDer(second + std::string("\x30\x00", 2), "TRUSTED CERTIFICATE"));
    NssTestDb& db = AddDatabase("nssdb");
    const std::string nssCa = MakeCertDer(CertNamed("Database CA"));
    // The columns are SSL, e-mail and code signing, split by commas. The third is empty here, so
    // two lines of trust are expected and none for code signing.
    db.AddCertificate("the ca", nssCa, "CT,C,");
    const std::string nssPeer = MakeCertDer(CertNamed("Database Peer"));
    db.AddCertificate("a peer", nssPeer, "p,P,c");

    PosixStoreServices services(config);
    const auto scanned = Scan(services);
    const std::string folder = db.Directory().string();
    struct Case {
        const char* subject;
        std::string der;
        std::string where;
        std::vector<std::string> trust;
    };
    // Plain store files carry no trust lines, not even the block with trust settings. An NSS
    // column with several letters gives one line, its phrases joined by commas.
    const Case cases[] = {
        {"Der File", der, (StoreDir("CA") / "a.der").string() + ", at byte 0", {}},
        {"Second Of Bundle",
         second,
         (StoreDir("CA") / "b.pem").string() + ", at byte " + std::to_string(bundle.size()),
         {}},
        {"Database CA",
         nssCa,
         "the NSS database " + folder + ", nickname the ca",
         {"SSL: trusted CA to issue server certificates (C), trusted CA to issue client "
          "certificates (T)",
          "E-mail: trusted CA to issue e-mail certificates (C)"}},
        {"Database Peer",
         nssPeer,
         "the NSS database " + folder + ", nickname a peer",
         {"SSL: explicitly distrusted (p)", "E-mail: trusted peer (P)",
          "Code signing: valid CA (c)"}},
        {"System Anchor", anchor, "the operating system's trust anchors", {"trust anchor"}},
        {"Blocked", blocked, "the operating system's trust anchors", {"distrusted (blocklist)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        // Fatal, so that a certificate the scan missed is reported under its subject instead of
        // at() throwing below.
        ASSERT_TRUE(scanned.contains(c.subject));
        const auto stored = services.ReadCertificate(scanned.at(c.subject));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->der, Bytes(c.der));
        EXPECT_EQ(stored->where, c.where);
        EXPECT_EQ(stored->trust, c.trust);
    }

    // Without a trust module the anchor file is the system's: a read-only store file.
    p11kit.RemoveModule("p11-kit-trust");
    // systemTrustFromP11Kit stays true, so what is tested is the fallback to this file once the
    // module is gone.
    config.anchorFile = temp / "bundle.pem";
    const std::string fromFile = MakeCertDer(CertNamed("Bundle Anchor"));
    WriteFile(*config.anchorFile, PemFromDer(fromFile));
    PosixStoreServices withAnchorFile(config);
    // The map is a temporary that lives to the end of this statement. Keeping a reference from
    // at() for a later line would leave it dangling.
    const auto stored = withAnchorFile.ReadCertificate(Scan(withAnchorFile).at("Bundle Anchor"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->der, Bytes(fromFile));
    EXPECT_EQ(stored->where, config.anchorFile->string() + ", at byte 0");
    EXPECT_EQ(stored->trust, std::vector<std::string>{"trust anchor"});
}

// The file as the scan found it is gone: the bytes at its range must still be the same
// certificate, read from a file the store walk would read.
TEST_F(ReadCertificate, AFileChangedOrGoneSinceTheScanReadsAsNothing) {
    const std::string first = test::MakeCertPem(CertNamed("First"));
    const std::string second = test::MakeCertPem(CertNamed("Second"));
    // Of the same length, so that only the fingerprint tells it from the one scanned.
    std::string other = test::MakeCertPem(CertNamed("Others"));
    // Both names have six letters, but the encoded size can still differ from one generated
    // certificate to the next. New ones are made until the sizes agree, and the assertion below
    // ends the test if none of them fits.
    for (int tries = 0; tries < 100 && other.size() != second.size(); ++tries)
        other = test::MakeCertPem(CertNamed("Others"));
    ASSERT_EQ(other.size(), second.size());
    const fs::path file = StoreDir() / "bundle.pem";
    struct Case {
        const char* what;
        std::function<void()> change;
        bool stillFound;
    };
    // Appending leaves the second certificate's range untouched, so it is still found. Cutting the
    // file makes the range run past the end, and one leading newline shifts every byte by one. The
    // grown file keeps its old bytes and gains 17 MiB (17u << 20), so its size alone must rule it
    // out.
    const Case cases[] = {
        {"unchanged", [] {}, true},
        {"another certificate appended", [&] { WriteFile(file, first + second + other); }, true},
        {"gone", [&] { fs::remove(file); }, false},
        {"shorter", [&] { WriteFile(file, first + second.substr(0, 100)); }, false},
        {"another certificate there", [&] { WriteFile(file, first + other); }, false},
        {"moved on by a line", [&] { WriteFile(file, "\n" + first + second); }, false},
        {"grown past what the walk reads",
         [&] { fs::resize_file(file, test::ReadFile(file).size() + (17u << 20)); }, false},
        {"a FIFO now",
         [&] {
             // mkfifo fails when the path exists, so the file goes first. Opening a FIFO for plain
             // reading waits for a writer, so a reader that did not check the file type could hang
             // here.
             fs::remove(file);
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new regular file, whatever the one before left. Removing a file
        // that is already gone is no error.
        fs::remove(file);
        WriteFile(file, first + second);
        PosixStoreServices services(config);
        const auto scanned = Scan(services);
        c.change();
        const auto stored = services.ReadCertificate(scanned.at("Second"));
        EXPECT_EQ(stored.has_value(), c.stillFound);
    }
}

// A database is read once for any number of its certificates, whatever happens to it later.
TEST_F(ReadCertificate, ReadsADatabaseOncePerServices) {
    NssTestDb& db = AddDatabase("nssdb");
    db.AddCertificate("one", test::MakeCertPem(CertNamed("One")), "C,,");
    db.AddCertificate("two", test::MakeCertPem(CertNamed("Two")), "C,,");
    PosixStoreServices services(config);
    const auto scanned = Scan(services);

    ASSERT_TRUE(services.ReadCertificate(scanned.at("One")));
    // Taking the database file away after the first read shows that the second certificate comes
    // from what the services already hold.
    fs::rename(db.Directory() / "cert9.db", temp / "moved.db");
    EXPECT_TRUE(services.ReadCertificate(scanned.at("Two")));

    // New services have nothing read yet, so the same scan entry now finds no database.
    PosixStoreServices later(config);
    EXPECT_FALSE(later.ReadCertificate(scanned.at("Two")));
}

TEST(TrustInWords, SaysEachLetterOfEachColumnAndTheOtherTrusts) {
    struct Case {
        CertTrust trust;
        std::vector<std::string> lines;
    };
    const auto Trust = [](std::string ssl, std::string email, std::string codeSigning) {
        CertTrust trust;
        trust.ssl = std::move(ssl);
        trust.email = std::move(email);
        trust.codeSigning = std::move(codeSigning);
        return trust;
    };
    CertTrust withKey = Trust("", "", "");
    withKey.hasPrivateKey = true;
    CertTrust both;
    both.anchor = both.distrusted = true;
    // An empty column gives no line. An unknown letter is shown as it is (Z), but a control
    // character as a question mark, so an escape byte never reaches the output. The private key
    // flag and the anchor and blocklist marks belong to no column and have no prefix.
    const Case cases[] = {
        {Trust("", "", ""), {}},
        {Trust("CT", "", ""),
         {"SSL: trusted CA to issue server certificates (C), trusted CA to issue client "
          "certificates (T)"}},
        {Trust("c", "C", "C"),
         {"SSL: valid CA (c)", "E-mail: trusted CA to issue e-mail certificates (C)",
          "Code signing: trusted CA to issue code-signing certificates (C)"}},
        {Trust("P", "p", "w"),
         {"SSL: trusted peer (P)", "E-mail: explicitly distrusted (p)",
          "Code signing: send warning (w)"}},
        {Trust("u", "\x1b", "Z"),
         {"SSL: private key (u)", "E-mail: unknown trust flag (?)",
          "Code signing: unknown trust flag (Z)"}},
        {withKey, {"private key (u)"}},
        {both, {"trust anchor", "distrusted (blocklist)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrustInWords(c.trust), c.lines);
}

} // namespace
} // namespace brackenfold
