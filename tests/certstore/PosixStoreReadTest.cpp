#include "certstore/posix/PosixStoreServices.h"

#include "PosixStoreFixture.h"
#include "util/TestCerts.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <future>
#include <set>
#include <thread>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;
using test::CertNamed;
using test::MakeCertDer;
using test::MakeCertPem;
using test::PemFromDer;
using test::WriteFile;

std::string Pem(const std::string& name) {
    return MakeCertPem(CertNamed(name));
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

Sha256Digest Sha256Of(const std::string& bytes) {
    Sha256Digest digest{};
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, EVP_sha256(), nullptr);
    return digest;
}

class PosixStoreRead : public test::PosixStoreFixture {};

ino_t g_badDiskInode = 0; // a file whose every read fails

TEST_F(PosixStoreRead, ReadsBundlesAndDerFilesInOrderWithTheirByteRanges) {
    const std::string one = Pem("One"), two = WithCrLf(Pem("Two")), three = Pem("Three");
    const std::string bundle = "# comment\n" + one + "text between\r\n" + two + three;
    WriteFile(StoreDir() / "a-bundle.crt", bundle);
    const std::string der = MakeCertDer(CertNamed("Der"));
    WriteFile(StoreDir() / "b-der.pem", der); // DER whatever the extension
    WriteFile(StoreDir() / "c-junk.pem", "not a certificate\n-----BEGIN CERTIFICATE-----\n");
    WriteFile(StoreDir() / "d-empty.pem", "");

    const auto certs = ReadStore();
    ASSERT_EQ(Subjects(), (std::vector<std::string>{"One", "Two", "Three", "Der"}));
    const std::string blocks[] = {one, two, three};
    for (int i = 0; i < 3; ++i) {
        const CertLocation& at = certs[i].location;
        EXPECT_EQ(at.path, (StoreDir() / "a-bundle.crt").string());
        EXPECT_EQ(bundle.substr(at.offset, at.length), blocks[i]) << i;
        EXPECT_FALSE(at.readOnly);
    }
    EXPECT_EQ(certs[3].location.path, (StoreDir() / "b-der.pem").string());
    EXPECT_EQ(certs[3].location.offset, 0u);
    EXPECT_EQ(certs[3].location.length, der.size());
    EXPECT_EQ(certs[3].fingerprint, Sha256Of(der));
    EXPECT_EQ(certs[3].issuerName, "Der");
    EXPECT_EQ(FormatCertDate(certs[3].notBefore), "01/15/2020");
    EXPECT_EQ(FormatCertDate(certs[3].notAfter), "01/14/2030");
}

TEST_F(PosixStoreRead, BrokenBlocksSkipThatBlockOnly) {
    std::string badCharacter = Pem("Bad Character");
    badCharacter[badCharacter.find('\n') + 10] = '!';
    const std::string der = MakeCertDer(CertNamed("Cut Short"));
    const std::string cutShort = PemFromDer(der.substr(0, der.size() - 20));
    const std::string body = Pem("Wrong End").substr(28);
    const std::string wrongEnd = "-----BEGIN CERTIFICATE-----\n" +
                                 body.substr(0, body.find("-----END")) + "-----END X509 CRL-----\n";
    const std::string lostEnd = "-----BEGIN CERTIFICATE-----\nMIIBIjANBgkqhkiG9w0BAQEFAA\n";
    const std::string key = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
    WriteFile(StoreDir() / "bundle.pem", Pem("First") + badCharacter + cutShort + wrongEnd +
                                             lostEnd + key + Pem("Middle") + lostEnd + Pem("Last"));
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"First", "Middle", "Last"}));
}

TEST_F(PosixStoreRead, SkipsACertificateWithAnImpossibleDate) {
    test::CertSpec recipe = CertNamed("Month 13");
    recipe.notAfter = {2030, 12, 31, 23, 30, 0};
    std::string der = MakeCertDer(recipe);
    const auto at = der.find("301231233000Z");
    ASSERT_NE(at, std::string::npos);
    der.replace(at + 2, 2, "13");
    WriteFile(StoreDir() / "a.pem", PemFromDer(der) + Pem("Next"));
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Next"}));
}

TEST_F(PosixStoreRead, ReadsTrustedAndOldStyleCertificateBlocks) {
    const std::string der = MakeCertDer(CertNamed("Trusted"));
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
    X509* cert = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
    ASSERT_NE(cert, nullptr);
    ASSERT_EQ(X509_add1_trust_object(cert, OBJ_nid2obj(NID_server_auth)), 1);
    BIO* bio = BIO_new(BIO_s_mem());
    ASSERT_EQ(PEM_write_bio_X509_AUX(bio, cert), 1);
    char* data = nullptr;
    const std::string trusted(data, static_cast<std::size_t>(BIO_get_mem_data(bio, &data)));
    BIO_free(bio);
    X509_free(cert);
    ASSERT_NE(trusted.find("BEGIN TRUSTED CERTIFICATE"), std::string::npos);

    WriteFile(StoreDir() / "a.pem",
              trusted + PemFromDer(MakeCertDer(CertNamed("Old Style")), "X509 CERTIFICATE"));
    const auto certs = ReadStore();
    ASSERT_EQ(certs.size(), 2u);
    EXPECT_EQ(certs[0].subjectName, "Trusted");
    EXPECT_EQ(certs[0].fingerprint, Sha256Of(der)); // of the certificate, not its trust settings
    EXPECT_EQ(certs[0].location.length, trusted.size());
    EXPECT_EQ(certs[1].subjectName, "Old Style");
}

TEST_F(PosixStoreRead, MissingDirectoryIsAnEmptyStore) {
    PosixStoreServices services(config);
    const auto store = services.OpenSystemStore("TRUST");
    ASSERT_NE(store, nullptr);
    StoreCertificate certificate;
    EXPECT_FALSE(store->EnumNext(certificate));
    EXPECT_EQ(services.OpenSystemStore("../CA"), nullptr);
    EXPECT_EQ(services.OpenSystemStore(""), nullptr);
}

TEST_F(PosixStoreRead, ListsTheSameCertificateOnce) {
    const std::string der = MakeCertDer(CertNamed("Twice"));
    const std::string pem = PemFromDer(der);
    WriteFile(StoreDir() / "a.pem", pem + Pem("Other") + pem);
    WriteFile(StoreDir() / "b.der", der);
    const auto certs = ReadStore();
    ASSERT_EQ(certs.size(), 2u);
    EXPECT_EQ(certs[0].subjectName, "Twice");
    EXPECT_EQ(certs[0].location.offset, 0u);
    EXPECT_EQ(certs[1].subjectName, "Other");
    // Each opened store keeps its own list: another store lists its copy.
    WriteFile(StoreDir("MY") / "c.der", der);
    EXPECT_EQ(Subjects("MY"), (std::vector<std::string>{"Twice"}));
}

TEST_F(PosixStoreRead, FollowsSymlinksToRegularFilesOnly) {
    WriteFile(temp / "elsewhere" / "cert.pem", Pem("Linked"));
    fs::create_directories(StoreDir() / "x.pem");
    WriteFile(StoreDir() / "x.pem" / "inner.pem", Pem("In Subdirectory"));
    fs::create_symlink(temp / "elsewhere" / "cert.pem", StoreDir() / "a-link.pem");
    fs::create_symlink(temp / "elsewhere", StoreDir() / "b-dir-link.pem");
    fs::create_symlink(temp / "missing.pem", StoreDir() / "c-dangling.pem");
    WriteFile(StoreDir() / "d.pem", Pem("Plain"));
    const auto certs = ReadStore();
    ASSERT_EQ(Subjects(), (std::vector<std::string>{"Linked", "Plain"}));
    EXPECT_EQ(certs[0].location.path, (StoreDir() / "a-link.pem").string());
}

TEST_F(PosixStoreRead, NeverBlocksOnAFifo) {
    fs::create_directories(StoreDir());
    ASSERT_EQ(::mkfifo((StoreDir() / "a-fifo.pem").c_str(), 0600), 0);
    fs::create_symlink(StoreDir() / "a-fifo.pem", StoreDir() / "b-fifo-link.pem");
    WriteFile(StoreDir() / "c.pem", Pem("After Fifo"));
    std::packaged_task<std::vector<std::string>()> task([this] { return Subjects(); });
    auto result = task.get_future();
    std::thread(std::move(task)).detach();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), (std::vector<std::string>{"After Fifo"}));
}

TEST_F(PosixStoreRead, OrdersFilesByTheBytesOfTheirNames) {
    for (const char* name : {"b", "B", "_", "a", "\xC3\xA9", "Z", "10", "9"})
        WriteFile(StoreDir() / (std::string(name) + ".pem"), Pem(name));
    EXPECT_EQ(Subjects(),
              (std::vector<std::string>{"10", "9", "B", "Z", "_", "a", "b", "\xC3\xA9"}));
}

TEST_F(PosixStoreRead, SkipsFilesThatCannotBeReadAndGoesOn) {
    config.fileOps.openRead = [](const char* path) {
        if (std::strstr(path, "locked")) {
            errno = EACCES;
            return -1;
        }
        return PosixFileOps{}.openRead(path);
    };
    config.fileOps.read = [](int fd, void* buffer, size_t size) -> ssize_t {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_ino == g_badDiskInode) {
            errno = EIO;
            return -1;
        }
        return ::read(fd, buffer, size);
    };
    WriteFile(StoreDir() / "a-locked.pem", Pem("Locked"));
    WriteFile(StoreDir() / "b-bad-disk.pem", Pem("Bad Disk"));
    struct stat info {};
    ASSERT_EQ(::stat((StoreDir() / "b-bad-disk.pem").c_str(), &info), 0);
    g_badDiskInode = info.st_ino;
    WriteFile(StoreDir() / "c.pem", Pem("Readable"));
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Readable"}));
}

TEST_F(PosixStoreRead, SkipsFilesOver16MiB) {
    const std::size_t limit = 16u * 1024 * 1024;
    WriteFile(StoreDir() / "a-at-limit.pem", Pem("At Limit"));
    fs::resize_file(StoreDir() / "a-at-limit.pem", limit);
    WriteFile(StoreDir() / "b-over-limit.pem", Pem("Over Limit"));
    fs::resize_file(StoreDir() / "b-over-limit.pem", limit + 1);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"At Limit"}));
}

TEST_F(PosixStoreRead, RootListsTheAnchorsAfterTheUserFilesAndReadOnly) {
    WriteFile(StoreDir("ROOT") / "z-user.pem", Pem("User Root"));
    const std::string shared = Pem("Anchor A");
    WriteFile(StoreDir("ROOT") / "a-copy-of-anchor.pem", shared);
    WriteFile(temp / "anchors" / "bundle.crt", shared + Pem("Anchor B"));
    WriteFile(temp / "anchor-dir" / "x.pem", Pem("From Dir"));
    config.anchorFile = temp / "anchors" / "bundle.crt";
    config.anchorDir = temp / "anchor-dir"; // not read while the file exists

    auto certs = ReadStore("ROOT");
    ASSERT_EQ(certs.size(), 3u);
    EXPECT_EQ(certs[0].subjectName, "Anchor A"); // the user's copy, which may be deleted
    EXPECT_FALSE(certs[0].location.readOnly);
    EXPECT_EQ(certs[1].subjectName, "User Root");
    EXPECT_FALSE(certs[1].location.readOnly);
    EXPECT_EQ(certs[2].subjectName, "Anchor B");
    EXPECT_TRUE(certs[2].location.readOnly);
    EXPECT_TRUE(ReadStore("CA").empty()); // anchors belong to ROOT only

    fs::remove(temp / "anchors" / "bundle.crt");
    certs = ReadStore("ROOT");
    ASSERT_EQ(certs.size(), 3u);
    EXPECT_EQ(certs[2].subjectName, "From Dir");
    EXPECT_TRUE(certs[2].location.readOnly);
}

// The machine's own anchors: every certificate OpenSSL reads from the bundle, once each.
TEST_F(PosixStoreRead, ReadsTheSystemAnchorsAsOpenSslDoes) {
    const PosixStoreConfig system = DefaultPosixStoreConfig();
    if (!system.anchorFile || !fs::is_regular_file(*system.anchorFile))
        GTEST_SKIP() << "no system anchor bundle";
    config.anchorFile = system.anchorFile;

    std::set<Sha256Digest> expected;
    BIO* bio = BIO_new_file(system.anchorFile->c_str(), "r");
    ASSERT_NE(bio, nullptr);
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        Sha256Digest digest{};
        X509_digest(cert, EVP_sha256(), digest.data(), nullptr);
        expected.insert(digest);
        X509_free(cert);
    }
    BIO_free(bio);

    std::set<Sha256Digest> listed;
    for (const auto& cert : ReadStore("ROOT")) {
        listed.insert(cert.fingerprint);
        EXPECT_TRUE(cert.location.readOnly);
        EXPECT_TRUE(cert.subjectName && !cert.subjectName->empty());
        EXPECT_LT(cert.notBefore, cert.notAfter);
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(listed, expected);
}

} // namespace
} // namespace brackenfold
