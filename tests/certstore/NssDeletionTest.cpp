/*
 * Checks DeleteFromNssDatabase, which removes the certificate with a given DER from an NSS
 * database and reports the outcome as a result code. Each test builds its own database under the
 * fixture's temporary directory, makes the call, then inspects what is left through certutil,
 * direct SQLite queries or a byte comparison of the files. Refused deletions must leave the
 * content as it was. After each test the fixture also checks that no file below its directory is
 * still open.
 */
#include "certstore/posix/NssDeletion.h"

#include "util/NssTestDb.h"
#include "util/TempDir.h"
#include "util/TestCerts.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::NssTestDb;

// Classes as SQLite's hex() prints them, so the digits A to F must be upper case.
constexpr const char* kCertificateClass = "00000001";
constexpr const char* kTrustClass = "CE534353";

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes NewCertDer(const std::string& commonName) {
    return ToBytes(test::MakeCertDer(test::CertNamed(commonName)));
}

// The certificate as the database holds it (certutil -L -r writes its DER).
Bytes StoredDer(NssTestDb& db, const std::string& nickname) {
    return ToBytes(db.Certutil({"-L", "-n", nickname, "-r"}));
}

// certutil ends with a nonzero status when no certificate has the nickname.
bool Lists(NssTestDb& db, const std::string& nickname) {
    int status = 0;
    db.Certutil({"-L", "-n", nickname}, &status);
    return status == 0;
}

// Objects of one class (CKA_CLASS as the database stores it) in cert9.db, read without
// writing.
int CountObjects(const fs::path& directory, const std::string& classHex) {
    sqlite3* db = nullptr;
    // Stays -1 if the file cannot be opened or queried, so a failure cannot pass for an expected
    // count, not even for zero.
    int count = -1;
    if (sqlite3_open_v2((directory / "cert9.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        const std::string sql = "SELECT count(*) FROM nssPublic WHERE hex(a0) = '" + classHex + "'";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        // Runs after a failed prepare too, since finalizing a null statement does nothing.
        EXPECT_EQ(sqlite3_finalize(statement), SQLITE_OK);
    }
    // SQLite refuses to close a connection with unfinished statements, so this also confirms the
    // cleanup above.
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    return count;
}

// Opens without the create flag, so a wrong path fails instead of leaving a new empty database.
// The connection is closed before returning and holds no lock during the call under test.
void ExecOn(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
}

// Full contents of both files. Even a rewrite that leaves the certificates the same counts as a
// change. The tests compare with EXPECT_TRUE, which keeps a mismatch from printing the binary
// contents.
struct Snapshot {
    std::string certDb;
    std::string keyDb;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Files(const fs::path& directory) {
    return {test::ReadFile(directory / "cert9.db"), test::ReadFile(directory / "key4.db")};
}

// Gives each test a fresh directory that also serves as its home, and looks for leaked descriptors
// at the end.
class NssDeletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // NSS may look around the home directory: point it at ours.
        ASSERT_EQ(::setenv("HOME", (m_temp / "home").c_str(), 1), 0);
        // These variables take precedence over HOME, so values from the user's session would lead
        // back to the real directories.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ASSERT_EQ(::setenv(variable, (m_temp / "home" / variable).c_str(), 1), 0);
    }

    // Every call closes its NSS context completely: no database file stays open.
    void TearDown() override {
        // Linux lists the process's open descriptors here as links to their files. A link that
        // cannot be read gives an empty path, which matches nothing.
        for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const fs::path target = fs::read_symlink(fd.path(), error);
            EXPECT_EQ(target.string().find(m_temp.Path().string()), std::string::npos) << target;
        }
    }

    fs::path Dir(const std::string& name) const { return m_temp / name; }

    // Destroyed after TearDown has run, so the directory still exists during the descriptor check.
    test::TempDir m_temp;
};

TEST_F(NssDeletionTest, DeletesOneCertificateWithItsTrustAndLeavesTheOther) {
    struct Case {
        std::string deleted;
        std::string kept;
        std::string keptTrust;
    };
    // The same two certificates with the roles swapped, so deleting the first added and deleting
    // the last added are both covered.
    for (const Case& c : {Case{"authority", "peer", "P,p,"}, Case{"peer", "authority", "C,,"}}) {
        SCOPED_TRACE(c.deleted);
        NssTestDb db(Dir("db-" + c.deleted));
        const Bytes authority = NewCertDer("Authority");
        db.AddCertificate("authority", std::string(authority.begin(), authority.end()), "C,,");
        const Bytes peer = NewCertDer("Peer");
        db.AddCertificate("peer", std::string(peer.begin(), peer.end()), "P,p,");

        EXPECT_EQ(DeleteFromNssDatabase(db.Directory(), c.deleted == "peer" ? peer : authority),
                  NssDeleteResult::Deleted);

        EXPECT_EQ(db.Nicknames(), std::vector<std::string>{c.kept});
        EXPECT_FALSE(Lists(db, c.deleted));
        EXPECT_NE(db.List().find(c.keptTrust), std::string::npos) << db.List();
        // One object of each class remains, so the trust object went together with its
        // certificate. A leftover one would not show in certutil's list.
        EXPECT_EQ(CountObjects(db.Directory(), kCertificateClass), 1);
        EXPECT_EQ(CountObjects(db.Directory(), kTrustClass), 1);
    }
}

TEST_F(NssDeletionTest, LeavesThePrivateKeyOfADeletedCertificate) {
    NssTestDb db(Dir("db"));
    db.AddSelfSignedWithKey("mine", "Mine");
    // The helper creates this certificate itself, so its DER is read back from the database.
    const Bytes der = StoredDer(db, "mine");
    ASSERT_FALSE(der.empty());
    const std::string keysBefore = db.Certutil({"-K"});
    ASSERT_NE(keysBefore.find("mine"), std::string::npos) << keysBefore;

    EXPECT_EQ(DeleteFromNssDatabase(db.Directory(), der), NssDeleteResult::Deleted);

    EXPECT_TRUE(db.Nicknames().empty());
    const std::string keysAfter = db.Certutil({"-K"});
    // certutil marks a key this way when no certificate belongs to it any more.
    EXPECT_NE(keysAfter.find("(orphan)"), std::string::npos) << keysAfter;
    // certutil names each key by its id: the same id is listed before and after.
    const std::string keyId = keysBefore.substr(keysBefore.find(" ec ") + 4, 40);
    EXPECT_NE(keysAfter.find(keyId), std::string::npos) << keysAfter;
}

TEST_F(NssDeletionTest, ReportsACertificateTheDatabaseDoesNotHoldAndChangesNothing) {
    NssTestDb db(Dir("db"));
    const Bytes held = NewCertDer("Held");
    db.AddCertificate("held", std::string(held.begin(), held.end()), "C,,");
    const Snapshot before = Files(db.Directory());

    // Well-formed DER that is not held, bytes that are no certificate, and no bytes at all: each
    // is simply not found, not a failure.
    for (const Bytes& der : {NewCertDer("Elsewhere"), ToBytes("not a certificate"), Bytes{}}) {
        EXPECT_EQ(DeleteFromNssDatabase(db.Directory(), der), NssDeleteResult::NotFound);
    }

    EXPECT_EQ(db.Nicknames(), std::vector<std::string>{"held"});
    EXPECT_TRUE(Files(db.Directory()) == before);
}

TEST_F(NssDeletionTest, LeavesADatabaseWithAMasterPasswordAlone) {
    NssTestDb db(Dir("db"), "secret");
    const Bytes der = NewCertDer("Guarded");
    db.AddCertificate("guarded", std::string(der.begin(), der.end()), "C,,");
    const Snapshot before = Files(db.Directory());

    // The certificate is held, so the password alone decides the result.
    EXPECT_EQ(DeleteFromNssDatabase(db.Directory(), der), NssDeleteResult::NeedsPassword);

    EXPECT_EQ(db.Nicknames(), std::vector<std::string>{"guarded"});
    EXPECT_TRUE(Files(db.Directory()) == before);
}

TEST_F(NssDeletionTest, GivesUpQuicklyOnALockedDatabase) {
    // A deletion must give up on a lock on either file, though the certificate itself is in
    // cert9.db.
    for (const char* lockedFile : {"cert9.db", "key4.db"}) {
        SCOPED_TRACE(lockedFile);
        NssTestDb db(Dir(std::string("db-") + lockedFile));
        const Bytes der = NewCertDer("Locked");
        db.AddCertificate("locked", std::string(der.begin(), der.end()), "C,,");

        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open_v2((db.Directory() / lockedFile).c_str(), &holder,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        const auto start = std::chrono::steady_clock::now();
        const NssDeleteResult result =
            DeleteFromNssDatabase(db.Directory(), der, std::chrono::milliseconds(200));
        // Taken before the lock is released, so it measures the call alone.
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        // The lock has to be gone before certutil lists the database below.
        ASSERT_EQ(sqlite3_close(holder), SQLITE_OK);

        EXPECT_EQ(result, NssDeleteResult::Busy);
        // Below the 200 ms timeout to allow for coarse timing; a call that did not wait at all
        // would fail here.
        EXPECT_GE(elapsed, std::chrono::milliseconds(150));
        EXPECT_LT(elapsed, std::chrono::seconds(2));
        EXPECT_EQ(db.Nicknames(), std::vector<std::string>{"locked"});
        // The same arguments succeed once the lock is gone, so it was the lock that stood in the
        // way and the failed attempt left nothing behind that blocks a second one.
        EXPECT_EQ(DeleteFromNssDatabase(db.Directory(), der), NssDeleteResult::Deleted);
    }
}

TEST_F(NssDeletionTest, FailsWithoutADatabaseAndCreatesNone) {
    const Bytes der = NewCertDer("Any");
    // "missing" is deliberately not created; "empty" exists but holds no database files.
    fs::create_directories(Dir("empty"));
    for (const fs::path& directory : {Dir("missing"), Dir("empty")}) {
        SCOPED_TRACE(directory.filename().string());
        EXPECT_EQ(DeleteFromNssDatabase(directory, der), NssDeleteResult::Failed);
    }
    // Opening an NSS database for writing can create its files, so a failed call must be shown to
    // leave none.
    EXPECT_FALSE(fs::exists(Dir("missing")));
    EXPECT_TRUE(fs::is_empty(Dir("empty")));
}

TEST_F(NssDeletionTest, FailsOnAReadOnlyDatabaseAndChangesNothing) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes whatever the permissions say";
    NssTestDb db(Dir("db"));
    const Bytes der = NewCertDer("Kept");
    db.AddCertificate("kept", std::string(der.begin(), der.end()), "C,,");
    const Snapshot before = Files(db.Directory());
    for (const fs::directory_entry& file : fs::directory_iterator(db.Directory()))
        fs::permissions(file.path(), fs::perms::owner_read);
    // Execute permission keeps the files reachable, while the missing write permission prevents
    // SQLite from creating a journal beside them. This comes after the files, whose permissions
    // are changed through the directory.
    fs::permissions(db.Directory(), fs::perms::owner_read | fs::perms::owner_exec);

    const NssDeleteResult result = DeleteFromNssDatabase(db.Directory(), der);

    // Restored before the checks, because certutil has to open the database again and the
    // temporary directory has to be removable. The directory comes first, then the files in it.
    fs::permissions(db.Directory(), fs::perms::owner_all);
    for (const fs::directory_entry& file : fs::directory_iterator(db.Directory()))
        fs::permissions(file.path(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(result, NssDeleteResult::Failed);
    EXPECT_TRUE(Files(db.Directory()) == before);
    EXPECT_EQ(db.Nicknames(), std::vector<std::string>{"kept"});
}

// NSS deletes the trust object and the certificate one after the other and reports success
// even when the second step fails. A trigger refusing one of the two rows shows that what
// was removed comes back.
TEST_F(NssDeletionTest, PutsBackWhatAHalfDoneDeletionRemoved) {
    // Refusing the certificate row means a trust object already removed must return. Refusing the
    // trust row checks that the certificate does not stay deleted alone.
    for (const std::string refusedClass : {kCertificateClass, kTrustClass}) {
        SCOPED_TRACE(refusedClass);
        NssTestDb db(Dir("db-" + refusedClass));
        db.AddSelfSignedWithKey("mine", "Mine", "C,,");
        const Bytes der = StoredDer(db, "mine");
        ASSERT_FALSE(der.empty());
        const std::string listed = db.List();
        const std::string keys = db.Certutil({"-K"});
        const fs::path certDb = db.Directory() / "cert9.db";
        // RAISE(ABORT) makes the delete statement fail and undoes it. The condition limits this to
        // one class, so rows of the other class can still be deleted.
        ExecOn(certDb, "CREATE TRIGGER refuse BEFORE DELETE ON nssPublic WHEN hex(old.a0) = '" +
                           refusedClass + "' BEGIN SELECT RAISE(ABORT, 'refused'); END");

        EXPECT_EQ(DeleteFromNssDatabase(db.Directory(), der), NssDeleteResult::Failed);

        // Nickname, trust, and the key listed under the certificate's nickname again.
        EXPECT_EQ(db.List(), listed);
        EXPECT_EQ(db.Certutil({"-K"}), keys);
        // Exactly one of each: what was put back must not stand beside a surviving original.
        EXPECT_EQ(CountObjects(db.Directory(), kCertificateClass), 1);
        EXPECT_EQ(CountObjects(db.Directory(), kTrustClass), 1);

        ExecOn(certDb, "DROP TRIGGER refuse");
        // With the trigger gone the same call succeeds, so the restored certificate can still be
        // found by its DER and deleted.
        EXPECT_EQ(DeleteFromNssDatabase(db.Directory(), der), NssDeleteResult::Deleted);
        EXPECT_EQ(CountObjects(db.Directory(), kTrustClass), 0);
    }
}

// Each call opens its own NSS context and closes it: one after the other on two databases,
// then the first again.
TEST_F(NssDeletionTest, RunsOneCallAfterAnotherAndClosesEveryDatabase) {
    NssTestDb first(Dir("first"));
    NssTestDb second(Dir("second"));
    std::vector<Bytes> ders;
    for (const char* name : {"one", "two", "three"}) {
        ders.push_back(NewCertDer(name));
        // The size is 2 in the second round, so "two" goes into the second database, "one" and
        // "three" into the first.
        NssTestDb& db = ders.size() == 2 ? second : first;
        db.AddCertificate(name, std::string(ders.back().begin(), ders.back().end()), "C,,");
    }

    EXPECT_EQ(DeleteFromNssDatabase(first.Directory(), ders[0]), NssDeleteResult::Deleted);
    EXPECT_EQ(DeleteFromNssDatabase(second.Directory(), ders[1]), NssDeleteResult::Deleted);
    // Returns to the first database after another was used in between, which would fail if the
    // earlier calls had left it locked or NSS tied to the second one.
    EXPECT_EQ(DeleteFromNssDatabase(first.Directory(), ders[2]), NssDeleteResult::Deleted);

    EXPECT_TRUE(first.Nicknames().empty());
    EXPECT_TRUE(second.Nicknames().empty());
}

} // namespace
} // namespace brackenfold
