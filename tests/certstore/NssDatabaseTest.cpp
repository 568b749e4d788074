/*
 * Checks ReadNssDatabase on real NSS databases built in a temporary directory. Certificates go in
 * through the test database helper, and a separate SQLite connection then edits, locks or replaces
 * the files to reach the rarer states. A read either succeeds with records, which are compared by
 * nickname, or is unreadable with a fixed problem text and no certificates. Edits are made in an
 * inner scope so that their connection is closed before the read, while the lock test keeps its
 * connection open on purpose.
 */
#include "certstore/posix/NssDatabase.h"
#include "util/NssTestDb.h"
#include "util/TempDir.h"
#include "util/TestCerts.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The helpers hand out DER as a string, whereas the records are compared as bytes.
Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A new certificate named nickname, added with that trust; its DER.
Bytes AddNamedCertificate(test::NssTestDb& db, const std::string& nickname,
                          const std::string& trust) {
    const std::string der = test::MakeCertDer(test::CertNamed(nickname));
    db.AddCertificate(nickname, der, trust);
    return ToBytes(der);
}

// Writes the bytes as an SQL blob literal: {0x00, 0x0B} becomes x'000B'. No bytes give x'', which
// is an empty blob and not NULL.
std::string SqlBlob(const Bytes& bytes) {
    std::string literal = "x'";
    for (const std::uint8_t byte : bytes) {
        // Two digits and the terminating NUL.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        literal += hex;
    }
    return literal + "'";
}

// Four bytes, highest first, as the number columns of the database hold them: 2 becomes
// x'00000002'.
std::string SqlUlong(std::uint32_t value) {
    return SqlBlob({static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                    static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

// Digest of a certificate's DER, stored in a trust object to say which certificate it is about.
Bytes Sha256(const Bytes& bytes) {
    Bytes digest(SHA256_DIGEST_LENGTH);
    SHA256(bytes.data(), bytes.size(), digest.data());
    return digest;
}

// A read-write connection of the test's own: the other program that holds or changes the file.
class SqlConnection {
public:
    // Creates the file if it is missing, which MakeSqliteFile relies on. The check is an EXPECT
    // because gtest's fatal assertions cannot be used in a constructor.
    explicit SqlConnection(const fs::path& file) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr),
                  SQLITE_OK)
            << file;
    }
    // Closing also rolls back an open transaction and frees its locks, so the end of the scope
    // decides when others can use the file again.
    ~SqlConnection() { sqlite3_close_v2(m_db); }
    // A copy would close the same handle a second time.
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Hands the result code back without judging it, for statements that may fail or whose failure
    // the caller reports itself. Run is the variant that expects success.
    int Exec(const std::string& sql) {
        return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    void Run(const std::string& sql) {
        EXPECT_EQ(Exec(sql), SQLITE_OK) << sql << ": " << sqlite3_errmsg(m_db);
    }
    // First column of the first row. A failed prepare leaves the statement null, so the step fails
    // too and the result is empty with a test failure recorded.
    Bytes Blob(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        Bytes bytes;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, 0));
            // Copied now, because finalizing the statement invalidates the pointer.
            bytes.assign(data, data + sqlite3_column_bytes(statement, 0));
        } else {
            ADD_FAILURE() << "no row: " << sql;
        }
        sqlite3_finalize(statement);
        return bytes;
    }

private:
    sqlite3* m_db = nullptr;
};

// Keyed by nickname, since the tests do not rely on the order of the records. Records sharing a
// nickname collapse into the last one, so the map's size counts distinct nicknames. Looking up a
// missing nickname with [] yields an empty record, which then fails the DER comparison.
std::map<std::string, NssCertificateRecord> ByNickname(const NssReadResult& result) {
    std::map<std::string, NssCertificateRecord> records;
    for (const auto& record : result.certificates)
        records[record.nickname] = record;
    return records;
}

// Expected letters in the order of certutil's comma-separated trust argument: SSL, email, code
// signing.
struct Letters {
    std::string ssl, email, codeSigning;
};

void ExpectLetters(const CertTrust& trust, const Letters& expected) {
    EXPECT_EQ(trust.ssl, expected.ssl);
    EXPECT_EQ(trust.email, expected.email);
    EXPECT_EQ(trust.codeSigning, expected.codeSigning);
}

TEST(NssDatabase, ReadsCertutilTrustAndPrivateKeys) {
    struct Case {
        std::string nickname, trust;
        Letters letters;
    };
    // The expected letters are the trust argument split at its commas, so "CT,C,C" gives CT for
    // SSL and C for the other two. Upper and lower case differ in meaning and must come back
    // unchanged.
    const std::vector<Case> cases{
        {"ca", "C,,", {"C", "", ""}},          {"all purposes", "CT,C,C", {"CT", "C", "C"}},
        {"client ca", "T,,", {"T", "", ""}},   {"server", "P,,", {"P", "", ""}},
        {"code signer", ",,P", {"", "", "P"}}, {"distrusted", "p,p,p", {"p", "p", "p"}},
        {"no trust", ",,", {"", "", ""}},      {"valid ca", "c,,", {"c", "", ""}},
    };
    const test::TempDir temp;
    test::NssTestDb db(temp / "nss");
    std::map<std::string, Bytes> ders;
    for (const auto& c : cases) {
        ders[c.nickname] = AddNamedCertificate(db, c.nickname, c.trust);
    }
    // The one certificate whose private key is in the database too; the table's certificates are
    // added without a key.
    db.AddSelfSignedWithKey("mine", "Mine");

    const NssReadResult result = ReadNssDatabase(db.Directory());
    ASSERT_TRUE(result.readable) << result.problem;
    auto records = ByNickname(result);
    // The extra record is "mine".
    ASSERT_EQ(records.size(), cases.size() + 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nickname);
        EXPECT_EQ(records[c.nickname].der, ders[c.nickname]);
        ExpectLetters(records[c.nickname].trust, c.letters);
        EXPECT_FALSE(records[c.nickname].trust.hasPrivateKey);
    }
    EXPECT_TRUE(records["mine"].trust.hasPrivateKey);

    // Without key4.db there are no keys, which is no reason to refuse the certificates.
    fs::remove(db.Directory() / "key4.db");
    const NssReadResult withoutKeys = ReadNssDatabase(db.Directory());
    ASSERT_TRUE(withoutKeys.readable) << withoutKeys.problem;
    records = ByNickname(withoutKeys);
    EXPECT_EQ(records.size(), cases.size() + 1);
    EXPECT_FALSE(records["mine"].trust.hasPrivateKey);
}

// Debian's certutil cannot write PKCS#11 3.2 trust objects: they are put in by hand, in place
// of the NSS ones certutil made, in columns added where its table lacks them.
TEST(NssDatabase, ReadsPkcs11TrustObjects) {
    // The numbers are the trust values stored for each purpose. With byHash the object names its
    // certificate by hash; without it the hash column is NULL and issuer and serial number must
    // do.
    struct Case {
        std::string nickname;
        std::uint32_t server, client, email, codeSigning;
        bool byHash;
        Letters letters;
    };
    // Value 2 yields C, or T in the client column, 1 yields P, 3 yields p and 4 yields nothing.
    // SSL joins server and client: 2 and 2 give "CT", while 1 and 4 give "P".
    const std::vector<Case> cases{
        {"anchor", 2, 2, 2, 4, true, {"CT", "C", ""}},
        {"trusted", 1, 4, 1, 1, false, {"P", "P", "P"}},
        {"not trusted", 3, 3, 3, 3, true, {"p", "p", "p"}},
        {"must verify", 4, 4, 4, 4, true, {"", "", ""}},
    };
    const test::TempDir temp;
    test::NssTestDb db(temp / "nss");
    std::map<std::string, Bytes> ders;
    for (const auto& c : cases) {
        // These letters differ from what "anchor", "not trusted" and "must verify" expect, so
        // trust still taken from certutil's objects would show.
        ders[c.nickname] = AddNamedCertificate(db, c.nickname, "P,P,P");
    }
    {
        SqlConnection sql(db.Directory() / "cert9.db");
        // Removes the NSS trust objects, so that the rows inserted below are the sole source of
        // trust.
        sql.Run("DELETE FROM nssPublic WHERE a0 = x'CE534353'");
        // The statement fails for a column the table already has, so its result is dropped.
        for (const char* column : {"a62c", "a62d", "a62e", "a62f", "a635"})
            (void)sql.Exec(std::string("ALTER TABLE nssPublic ADD COLUMN ") + column);
        // Adds one trust object. Issuer and serial number are copied from the certificate called
        // name, the trust values come from c, and a null hash pointer stores NULL.
        const auto insert = [&](const std::string& name, const Case& c, const Bytes* hash) {
            // Labels are stored as blobs, and SQLite never treats a text value as equal to a blob,
            // hence the cast.
            const std::string where =
                " FROM nssPublic WHERE a0 = x'00000001' AND a3 = CAST('" + name + "' AS BLOB)";
            // The highest id plus one keeps ids unique. The values must follow the column list,
            // where code signing comes before email, unlike in Case.
            sql.Run("INSERT INTO nssPublic (id, a0, a81, a82, a62c, a62d, a62e, a62f, a635) "
                    "VALUES ((SELECT max(id) + 1 FROM nssPublic), x'0000000B', " +
                    SqlBlob(sql.Blob("SELECT a81" + where)) + ", " +
                    SqlBlob(sql.Blob("SELECT a82" + where)) + ", " + SqlUlong(c.server) + ", " +
                    SqlUlong(c.client) + ", " + SqlUlong(c.codeSigning) + ", " + SqlUlong(c.email) +
                    ", " + (hash ? SqlBlob(*hash) : "NULL") + ")");
        };
        for (const auto& c : cases) {
            const Bytes hash = Sha256(ders[c.nickname]);
            insert(c.nickname, c, c.byHash ? &hash : nullptr);
        }
        // A certificate that is not there: its hash decides, not the issuer and serial number
        // of "must verify" that come with it.
        const Bytes absent = Sha256(ToBytes(test::MakeCertDer(test::CertNamed("absent"))));
        // Matched by issuer and serial number, these values would give "must verify" letters, and
        // its row expects none.
        insert("must verify", {"absent", 1, 2, 1, 1, true, {}}, &absent);
    }

    const NssReadResult result = ReadNssDatabase(db.Directory());
    ASSERT_TRUE(result.readable) << result.problem;
    auto records = ByNickname(result);
    // The trust object of the absent certificate must not produce a record of its own.
    ASSERT_EQ(records.size(), cases.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nickname);
        EXPECT_EQ(records[c.nickname].der, ders[c.nickname]);
        ExpectLetters(records[c.nickname].trust, c.letters);
    }
}

// The DER walk after us rejects junk; a row without DER has nothing to show at all.
TEST(NssDatabase, HandsOutJunkDerAndPassesOverRowsWithout) {
    const test::TempDir temp;
    test::NssTestDb db(temp / "nss");
    for (const char* nickname : {"junk", "nameless", "explicit null", "sql null", "empty"})
        db.AddCertificate(nickname, test::MakeCertDer(test::CertNamed(nickname)), "C,,");
    {
        SqlConnection sql(db.Directory() / "cert9.db");
        // Changes only the certificate row and leaves its trust object alone. It finds the row by
        // nickname, so a certificate whose label is overwritten cannot be found this way again.
        const auto update = [&](const std::string& set, const std::string& nickname) {
            sql.Run("UPDATE nssPublic SET " + set + " WHERE a0 = x'00000001' AND a3 = CAST('" +
                    nickname + "' AS BLOB)");
        };
        update("a11 = x'0102DEADBEEF'", "junk");
        // The three bytes A5 00 5A are the database's mark for an explicit null. In the label they
        // must read as an empty nickname, in the DER column as no DER.
        update("a3 = x'A5005A'", "nameless");
        update("a11 = x'A5005A'", "explicit null");
        update("a11 = NULL", "sql null");
        update("a11 = x''", "empty");
    }
    const NssReadResult result = ReadNssDatabase(db.Directory());
    ASSERT_TRUE(result.readable) << result.problem;
    auto records = ByNickname(result);
    // "junk" and "nameless" remain; the other three have no DER left.
    ASSERT_EQ(records.size(), 2u);
    // The bytes come back exactly as stored, and the trust is still found although the DER is no
    // longer the one it was set for.
    EXPECT_EQ(records["junk"].der, (Bytes{0x01, 0x02, 0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(records["junk"].trust.ssl, "C");
    EXPECT_EQ(records[""].trust.ssl, "C");
}

// Makes a valid SQLite file with a foreign schema, so a failure comes from the layout and not from
// the file format. The old file goes first, or its tables would remain.
void MakeSqliteFile(const fs::path& file, const std::string& schema) {
    fs::remove(file);
    SqlConnection sql(file);
    sql.Run(schema);
}

TEST(NssDatabase, DamagedOrForeignFilesMakeItUnreadable) {
    const test::TempDir temp;
    // Never damaged itself: each case works on its own copy, so the cases cannot influence one
    // another.
    test::NssTestDb original(temp / "original");
    original.AddCertificate("one", test::MakeCertDer(test::CertNamed("one")), "C,,");
    original.AddSelfSignedWithKey("two", "Two");
    // Does not begin with the header of a SQLite file.
    const std::string junk(9000, 'j');
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> damage;
        std::string problem;
    };
    const std::vector<Case> cases{
        {"no cert9.db", [](const fs::path& dir) { fs::remove(dir / "cert9.db"); }, "no cert9.db"},
        {"cert9.db cut short",
         [](const fs::path& dir) {
             constexpr std::uintmax_t kPage = 4096;
             // Halves the file and rounds down to whole pages: 36864 bytes become 18432 / 4096 *
             // 4096 = 16384. The header at the front stays intact, so the file still passes for a
             // database and the loss shows only on reading.
             fs::resize_file(dir / "cert9.db", fs::file_size(dir / "cert9.db") / 2 / kPage * kPage);
         },
         "damaged"},
        {"junk cert9.db", [&](const fs::path& dir) { test::WriteFile(dir / "cert9.db", junk); },
         "not a certificate database"},
        {"no nssPublic table",
         [](const fs::path& dir) { MakeSqliteFile(dir / "cert9.db", "CREATE TABLE other (a0)"); },
         "unknown database layout"},
        {"no a11 column",
         [](const fs::path& dir) {
             // The columns used elsewhere in these tests for certificates are here, except the one
             // for the DER.
             MakeSqliteFile(dir / "cert9.db", "CREATE TABLE nssPublic (id, a0, a3, a81, a82)");
         },
         "unknown database layout"},
        {"junk key4.db", [&](const fs::path& dir) { test::WriteFile(dir / "key4.db", junk); },
         "key4.db: not a certificate database"},
        {"key4.db without CKA_ID",
         [](const fs::path& dir) {
             MakeSqliteFile(dir / "key4.db", "CREATE TABLE nssPrivate (a0)");
         },
         "key4.db: unknown database layout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = temp / c.name;
        fs::copy(original.Directory(), dir);
        c.damage(dir);
        const NssReadResult result = ReadNssDatabase(dir);
        EXPECT_FALSE(result.readable);
        EXPECT_EQ(result.problem, c.problem);
        // Nothing is handed out in part: a bad key4.db withholds the certificates as well, whereas
        // a missing one merely means no keys.
        EXPECT_TRUE(result.certificates.empty());
    }
}

TEST(NssDatabase, WaitsForAWriterNoLongerThanTheTimeoutAndLeavesNoLock) {
    const test::TempDir temp;
    test::NssTestDb db(temp / "nss");
    db.AddSelfSignedWithKey("mine", "Mine");
    for (const auto& [file, problem] :
         {std::pair{"cert9.db", "locked by another program"},
          std::pair{"key4.db", "key4.db: locked by another program"}}) {
        SCOPED_TRACE(file);
        SqlConnection writer(db.Directory() / file);
        // Keeps other connections from even reading the file until the rollback.
        writer.Run("BEGIN EXCLUSIVE");
        // A real uncommitted change, which the rollback undoes so that the read after the loop
        // finds the database as it was.
        writer.Run("CREATE TABLE scratch (a)");
        const auto start = std::chrono::steady_clock::now();
        const NssReadResult locked = ReadNssDatabase(db.Directory(), 200ms);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(locked.readable);
        EXPECT_EQ(locked.problem, problem);
        EXPECT_TRUE(locked.certificates.empty());
        // Shows that the reader waited instead of giving up at once. The bound is below the 200 ms
        // timeout to allow for coarse timing, and the upper one leaves room for a slow machine.
        EXPECT_GE(waited, 150ms);
        EXPECT_LT(waited, 2s);
        // Must come before the next round, which locks the other file and needs this one readable.
        writer.Run("ROLLBACK");
    }

    const NssReadResult result = ReadNssDatabase(db.Directory(), 200ms);
    ASSERT_TRUE(result.readable) << result.problem;
    EXPECT_EQ(result.certificates.size(), 1u);
    for (const char* file : {"cert9.db", "key4.db"}) {
        SqlConnection writer(db.Directory() / file);
        // An exclusive transaction starts only when no other connection holds a lock, so it would
        // fail if the reader had left one.
        EXPECT_EQ(writer.Exec("BEGIN EXCLUSIVE"), SQLITE_OK) << file << " is still locked";
        writer.Run("ROLLBACK");
    }
}

// A copy taken while a writer had spilled its change into the file: the journal is hot, and a
// read-only connection can neither roll it back nor trust the file without it.
TEST(NssDatabase, HotJournalMakesItUnreadable) {
    const test::TempDir temp;
    test::NssTestDb db(temp / "nss");
    db.AddCertificate("one", test::MakeCertDer(test::CertNamed("one")), "C,,");
    const fs::path copy = temp / "copy";
    {
        SqlConnection writer(db.Directory() / "cert9.db");
        // In this mode the journal is a file of its own, deleted when the transaction ends.
        writer.Run("PRAGMA journal_mode=DELETE");
        // With room for a single page, SQLite has to write changed pages into the database file
        // before the commit.
        writer.Run("PRAGMA cache_size=1");
        writer.Run("BEGIN");
        // About 600 KB of rows, far more than the cache holds. The negative ids keep clear of
        // those already in the table.
        writer.Run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                   "INSERT INTO nssPublic (id, a0, a11) SELECT -i, x'00000001', randomblob(3000) "
                   "FROM n");
        // Without the journal the copy would be an ordinary database and the test would prove
        // nothing.
        ASSERT_TRUE(fs::exists(db.Directory() / "cert9.db-journal"));
        // Has to happen before the rollback, which restores the file and deletes the journal. No
        // lock goes along with the copy, so its journal looks abandoned.
        fs::copy(db.Directory(), copy);
        writer.Run("ROLLBACK");
    }
    const NssReadResult result = ReadNssDatabase(copy);
    EXPECT_FALSE(result.readable);
    EXPECT_EQ(result.problem, "an interrupted change awaits recovery");
    EXPECT_TRUE(result.certificates.empty());
    EXPECT_TRUE(fs::exists(copy / "cert9.db-journal")) << "a reader must leave the journal be";
}

} // namespace
} // namespace brackenfold
