#include "certstore/posix/PosixStoreServices.h"

#include "PosixStoreFixture.h"
#include "util/TestCerts.h"

#include <sys/stat.h>

#include <cerrno>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;
using test::CertNamed;
using test::MakeCertDer;
using test::MakeCertPem;
using test::ReadFile;
using test::WriteFile;

std::string Pem(const std::string& name, long serial = 1) {
    test::CertSpec recipe = CertNamed(name);
    recipe.serial = serial;
    return MakeCertPem(recipe);
}

std::string Without(std::string text, const std::string& part) {
    const auto at = text.find(part);
    EXPECT_NE(at, std::string::npos);
    return text.erase(at, part.size());
}

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

class PosixStoreDelete : public test::PosixStoreFixture {
protected:
    StoreCertificate Find(std::string_view subject, std::string_view store = "CA") {
        for (const auto& certificate : ReadStore(store)) {
            if (certificate.subjectName == subject)
                return certificate;
        }
        ADD_FAILURE() << "no certificate " << subject;
        return {};
    }

    // As the deletion does it: the store is opened again for it.
    DeleteResult Delete(const StoreCertificate& certificate, std::string_view store = "CA") {
        PosixStoreServices services(config);
        return services.OpenSystemStore(store)->Delete(certificate);
    }
};

TEST_F(PosixStoreDelete, RemovesTheFileOfItsOnlyCertificate) {
    WriteFile(StoreDir() / "a.pem", "\n" + Pem("Pem Alone") + "\r\n\n");
    WriteFile(StoreDir() / "b.cer", MakeCertDer(CertNamed("Der Alone")));
    WriteFile(StoreDir() / "c.pem", Pem("Stays"));
    EXPECT_EQ(Delete(Find("Pem Alone")), DeleteResult::Deleted);
    EXPECT_EQ(Delete(Find("Der Alone")), DeleteResult::Deleted);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"c.pem"}));
}

TEST_F(PosixStoreDelete, CutsExactlyTheBlockOutOfABundleAndKeepsTheRest) {
    std::string broken = Pem("Broken");
    broken[broken.find('\n') + 5] = '*';
    std::string two;
    for (char c : Pem("Two"))
        two += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string bundle = "# comment\n" + Pem("One") + "text between blocks\n" + broken + two +
                               Pem("Three") + "trailer without line end";
    const fs::path path = StoreDir() / "bundle.pem";
    WriteFile(path, bundle);
    fs::permissions(path, fs::perms(0640));

    EXPECT_EQ(Delete(Find("Two")), DeleteResult::Deleted);
    EXPECT_EQ(ReadFile(path), Without(bundle, two));
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"bundle.pem"}));
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"One", "Three"}));

    const std::string before = ReadFile(path);
    const StoreCertificate three = Find("Three");
    EXPECT_EQ(Delete(three), DeleteResult::Deleted);
    EXPECT_EQ(ReadFile(path), before.substr(0, three.location.offset) + "trailer without line end");
}

TEST_F(PosixStoreDelete, OfTwoWithEqualSubjectAndDatesDeletesTheOneGiven) {
    WriteFile(StoreDir() / "a.pem", Pem("Same", 1) + Pem("Same", 2));
    const auto certs = ReadStore();
    ASSERT_EQ(certs.size(), 2u);
    EXPECT_EQ(Delete(certs[1]), DeleteResult::Deleted);
    const auto left = ReadStore();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].fingerprint, certs[0].fingerprint);
}

TEST_F(PosixStoreDelete, ACertificateChangedBehindOurBackIsNotFound) {
    const fs::path path = StoreDir() / "a.pem";
    const std::string original = Pem("Original") + Pem("Second");
    WriteFile(path, original);
    const StoreCertificate second = Find("Second");

    const std::string shifted = Pem("Inserted") + original; // same certificate, other place
    WriteFile(path, shifted);
    EXPECT_EQ(Delete(second), DeleteResult::NotFound);
    EXPECT_EQ(ReadFile(path), shifted);

    const std::string replaced = Pem("Original") + Pem("Replacement");
    WriteFile(path, replaced);
    EXPECT_EQ(Delete(second), DeleteResult::NotFound);
    EXPECT_EQ(ReadFile(path), replaced);

    fs::remove(path);
    EXPECT_EQ(Delete(second), DeleteResult::NotFound);
}

TEST_F(PosixStoreDelete, RefusesAnchorsAndFilesOutsideTheStore) {
    const std::string anchors = Pem("Anchor");
    WriteFile(temp / "anchors.crt", anchors);
    config.anchorFile = temp / "anchors.crt";
    const StoreCertificate anchor = Find("Anchor", "ROOT");
    EXPECT_TRUE(anchor.location.readOnly);
    EXPECT_EQ(Delete(anchor, "ROOT"), DeleteResult::Refused);

    StoreCertificate forged = anchor;
    forged.location.readOnly = false;
    EXPECT_EQ(Delete(forged, "ROOT"), DeleteResult::Refused);
    forged.location.path = (StoreDir("ROOT") / ".." / ".." / "anchors.crt").string();
    EXPECT_EQ(Delete(forged, "ROOT"), DeleteResult::Refused);
    EXPECT_EQ(ReadFile(temp / "anchors.crt"), anchors);
}

struct FailingOperation {
    const char* label;
    void (*inject)(PosixFileOps& ops);
    bool onlyCertificate = false; // the file would be removed rather than rewritten
};

// Names the case in gtest's messages (instead of a dump of its bytes).
void PrintTo(const FailingOperation& c, std::ostream* out) {
    *out << c.label;
}

class PosixStoreDeleteFailure : public PosixStoreDelete,
                                public ::testing::WithParamInterface<FailingOperation> {};

TEST_P(PosixStoreDeleteFailure, IsRefusedAndLeavesTheFileAsItWas) {
    const fs::path path = StoreDir() / "a.pem";
    const std::string contents =
        GetParam().onlyCertificate ? Pem("Target") : Pem("Before") + Pem("Target") + Pem("After");
    WriteFile(path, contents);
    fs::permissions(path, fs::perms(0644));
    const StoreCertificate target = Find("Target");

    GetParam().inject(config.fileOps);
    EXPECT_EQ(Delete(target), DeleteResult::Refused);
    EXPECT_EQ(ReadFile(path), contents);
    EXPECT_EQ(ModeOf(path), 0644u);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"a.pem"}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EachStep, PosixStoreDeleteFailure, ::testing::Values(
    FailingOperation{"read_only_directory", [](PosixFileOps& ops) {
        ops.makeTemp = [](char*) { errno = EROFS; return -1; }; }},
    FailingOperation{"file_unreadable", [](PosixFileOps& ops) {
        ops.openRead = [](const char*) { errno = EACCES; return -1; }; }},
    FailingOperation{"disk_full", [](PosixFileOps& ops) {
        ops.write = [](int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; }; }},
    FailingOperation{"disk_full_after_partial_writes", [](PosixFileOps& ops) {
        ops.write = [](int fd, const void* bytes, size_t size) -> ssize_t {
            if (size > 1)
                return ::write(fd, bytes, size / 2);
            errno = ENOSPC;
            return -1;
        }; }},
    FailingOperation{"fsync", [](PosixFileOps& ops) {
        ops.fsync = [](int) { errno = EIO; return -1; }; }},
    FailingOperation{"fchmod", [](PosixFileOps& ops) {
        ops.fchmod = [](int, mode_t) { errno = EPERM; return -1; }; }},
    FailingOperation{"close", [](PosixFileOps& ops) {
        ops.close = [](int fd) { ::close(fd); errno = EIO; return -1; }; }},
    FailingOperation{"rename", [](PosixFileOps& ops) {
        ops.rename = [](const char*, const char*) { errno = EACCES; return -1; }; }},
    FailingOperation{"unlink", [](PosixFileOps& ops) {
        ops.unlink = [](const char*) { errno = EPERM; return -1; }; }, true}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

} // namespace
} // namespace brackenfold
