#include "PosixStoreFixture.h"

#include "certstore/CertDeletion.h"
#include "certstore/CertScan.h"
#include "certstore/CertStoreCatalog.h"
#include "util/NssTestDb.h"
#include "util/P11KitTestConfig.h"
#include "util/TestCerts.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;
using test::NssTestDb;

// The user's NSS databases beside the store folders; no trust module, no anchors.
class PosixStoreNss : public test::PosixStoreFixture {
protected:
    PosixStoreNss() { config.nssBusyTimeout = std::chrono::milliseconds(200); }

    NssTestDb& AddDatabase(const std::string& name, const std::string& password = "") {
        databases.push_back(std::make_unique<NssTestDb>(temp / name, password));
        config.nssDatabases.push_back(databases.back()->Directory());
        return *databases.back();
    }

    // Every store's subjects.
    std::map<std::string, std::vector<std::string>> AllStores() {
        std::map<std::string, std::vector<std::string>> stores;
        for (const auto& store : CertStoreCatalog) {
            for (auto& subject : Subjects(store.systemName))
                stores[std::string(store.systemName)].push_back(subject);
        }
        return stores;
    }

    RowDeletion DeleteRow(std::string_view store, const std::string& subject) {
        const CertStoreInfo* info = nullptr;
        for (const auto& entry : CertStoreCatalog) {
            if (entry.systemName == store)
                info = &entry;
        }
        for (const auto& certificate : ReadStore(store)) {
            if (certificate.subjectName == subject) {
                PosixStoreServices services(config);
                return DeleteCertificateOfRow(services, {std::string(info->displayName), subject,
                                                         FormatCertDate(certificate.notBefore),
                                                         FormatCertDate(certificate.notAfter),
                                                         FingerprintHex(certificate.fingerprint)});
            }
        }
        ADD_FAILURE() << subject << " not in " << store;
        return RowDeletion::NoStore;
    }

    std::vector<std::unique_ptr<NssTestDb>> databases;
};

// certutil's trust letters (SSL, e-mail, code signing) decide the store.
TEST_F(PosixStoreNss, SortsEachCertificateIntoTheStoreItsTrustSays) {
    struct Case {
        const char* trust;
        const char* store;
    };
    const Case cases[] = {
        {"p,,", "Disallowed"},
        {",p,", "Disallowed"},
        {",,p", "Disallowed"},
        {"C,,", "ROOT"},
        {",C,", "ROOT"},
        {"T,,", "ROOT"},
        {",,C", "TrustedPublisher"},
        {",,P", "TrustedPublisher"},
        {"P,,", "TRUST"},
        {",P,", "TRUST"},
        {"P,,C", "TRUST"},
        {",,", "CA"},
        {"c,,", "CA"},
    };
    NssTestDb& db = AddDatabase("nssdb");
    std::map<std::string, std::vector<std::string>> expected;
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "Trust " + std::to_string(index++) + " " + c.trust;
        db.AddCertificate(name, test::MakeCertPem(test::CertNamed(name)), c.trust);
        expected[c.store].push_back(name);
    }
    db.AddSelfSignedWithKey("mine", "With Key");
    db.AddSelfSignedWithKey("mine trusted", "With Key Trusted", "CTu,u,u");
    db.AddSelfSignedWithKey("mine blocked", "With Key Blocked", "pu,u,u");
    expected["MY"] = {"With Key", "With Key Trusted"};
    expected["Disallowed"].push_back("With Key Blocked");

    auto stores = AllStores();
    for (auto& [store, subjects] : stores)
        std::sort(subjects.begin(), subjects.end());
    for (auto& [store, subjects] : expected)
        std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(stores, expected);
}

// Folders first, then the databases in the order given; a certificate once per store.
TEST_F(PosixStoreNss, ReadsFoldersThenDatabasesInOrderAndListsACertificateOnce) {
    const std::string both = test::MakeCertPem(test::CertNamed("In Folder And Database"));
    test::WriteFile(StoreDir("ROOT") / "a.pem", both);
    NssTestDb& first = AddDatabase("shared");
    first.AddCertificate("one", test::MakeCertPem(test::CertNamed("First Database")), "C,,");
    first.AddCertificate("both", both, "C,,");
    NssTestDb& second = AddDatabase("profile");
    second.AddCertificate("two", test::MakeCertPem(test::CertNamed("Second Database")), "C,,");
    second.AddCertificate("both", both, "C,,");

    EXPECT_EQ(Subjects("ROOT"), (std::vector<std::string>{"In Folder And Database",
                                                          "First Database", "Second Database"}));
    const auto certificates = ReadStore("ROOT");
    EXPECT_EQ(certificates[1].location.source, CertSource::NssDatabase);
    EXPECT_EQ(certificates[1].location.path, first.Directory().string());
    EXPECT_EQ(certificates[1].location.nickname, "one");
}

TEST_F(PosixStoreNss, AnUnreadableDatabaseIsNamedAndTheRestIsListed) {
    AddDatabase("good").AddCertificate("ok", test::MakeCertPem(test::CertNamed("Readable")), "C,,");
    NssTestDb& bad = AddDatabase("bad");
    test::WriteFile(bad.Directory() / "cert9.db", std::string(8192, 'x'));
    test::WriteFile(StoreDir("ROOT") / "own.pem", test::MakeCertPem(test::CertNamed("Own")));

    PosixStoreServices services(config);
    std::vector<std::string> subjects;
    ASSERT_TRUE(ForEachCatalogCertificate(services, [&](const auto&, const auto& certificate) {
        subjects.push_back(certificate.subjectName.value_or(""));
        return true;
    }));
    EXPECT_EQ(subjects, (std::vector<std::string>{"Own", "Readable"}));
    const auto unreadable = services.UnreadableSources();
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(unreadable[0].rfind(bad.Directory().string() + ": ", 0), 0u) << unreadable[0];
}

TEST_F(PosixStoreNss, DeletesFromTheDatabaseIntoTheTrashAsPem) {
    NssTestDb& db = AddDatabase("nssdb");
    const std::string pem = test::MakeCertPem(test::CertNamed("Delete Me"));
    db.AddCertificate("delete me", pem, "C,,");
    db.AddCertificate("keep me", test::MakeCertPem(test::CertNamed("Keep Me")), "C,,");
    db.AddSelfSignedWithKey("my key", "Mine");

    EXPECT_EQ(DeleteRow("ROOT", "Delete Me"), RowDeletion::Deleted);
    EXPECT_EQ(db.Nicknames(), (std::vector<std::string>{"keep me", "my key"}));
    EXPECT_EQ(Subjects("ROOT"), std::vector<std::string>{"Keep Me"});
    ASSERT_EQ(TrashNames(),
              (std::vector<std::string>{"files/Delete Me.pem", "info/Delete Me.pem.trashinfo"}));
    EXPECT_EQ(test::ReadFile(config.trashRoot / "files/Delete Me.pem"), pem);
    EXPECT_NE(test::ReadFile(config.trashRoot / "info/Delete Me.pem.trashinfo")
                  .find("Path=" + (StoreDir("ROOT") / "Delete%20Me.pem").string()),
              std::string::npos);

    EXPECT_EQ(DeleteRow("MY", "Mine"), RowDeletion::Deleted); // its key stays
    EXPECT_EQ(db.Nicknames(), std::vector<std::string>{"keep me"});
    EXPECT_NE(db.Certutil({"-K"}).find("(orphan)"), std::string::npos);
}

// Every copy in the store goes: one in a folder, one in each of two databases.
TEST_F(PosixStoreNss, DeletesEveryCopyInFoldersAndDatabases) {
    const std::string pem = test::MakeCertPem(test::CertNamed("Everywhere"));
    test::WriteFile(StoreDir("TRUST") / "peer.pem", pem);
    NssTestDb& first = AddDatabase("first");
    NssTestDb& second = AddDatabase("second");
    first.AddCertificate("peer", pem, "P,,");
    second.AddCertificate("peer", pem, ",P,");
    second.AddCertificate("other", test::MakeCertPem(test::CertNamed("Other")), "P,,");

    EXPECT_EQ(DeleteRow("TRUST", "Everywhere"), RowDeletion::Deleted);
    EXPECT_TRUE(first.Nicknames().empty());
    EXPECT_EQ(second.Nicknames(), std::vector<std::string>{"other"});
    EXPECT_FALSE(fs::exists(StoreDir("TRUST") / "peer.pem"));
    EXPECT_EQ(Subjects("TRUST"), std::vector<std::string>{"Other"});
}

TEST_F(PosixStoreNss, APasswordOrALockRefusesAndChangesNothing) {
    NssTestDb& guarded = AddDatabase("guarded", "secret");
    guarded.AddCertificate("guarded", test::MakeCertPem(test::CertNamed("Guarded")), "C,,");
    EXPECT_EQ(DeleteRow("ROOT", "Guarded"), RowDeletion::Refused);
    EXPECT_EQ(guarded.Nicknames(), std::vector<std::string>{"guarded"});

    NssTestDb& busy = AddDatabase("busy");
    busy.AddCertificate("busy", test::MakeCertPem(test::CertNamed("Busy")), "C,,");
    const auto certificates = ReadStore("ROOT");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open((busy.Directory() / "cert9.db").c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const StoreCertificate& held = certificates.back();
    PosixStoreServices services(config);
    auto store = services.OpenSystemStore("ROOT");
    EXPECT_EQ(store->Delete(held), DeleteResult::Busy);
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_EQ(busy.Nicknames(), std::vector<std::string>{"busy"});
    EXPECT_TRUE(TrashNames().empty());
}

// p11-kit's trust modules in place of the anchor file: anchors in ROOT, the blocklist in
// Disallowed, the rest in CA; read-only but for the user's own trust token.
TEST_F(PosixStoreNss, TakesTheSystemTrustFromP11KitAndChangesOnlyTheUsersToken) {
    test::P11KitTestConfig p11kit;
    const fs::path system = temp / "system-source";
    test::WriteFile(system / "anchors/anchor.pem",
                    test::MakeCertPem(test::CertNamed("System Anchor")));
    test::WriteFile(system / "blocklist/blocked.pem",
                    test::MakeCertPem(test::CertNamed("Blocked")));
    test::WriteFile(system / "other.pem", test::MakeCertPem(test::CertNamed("Other")));
    const fs::path user = fs::path(p11kit.Home()) / ".local/share/pki/trust-source";
    test::WriteFile(user / "anchors/mine.pem", test::MakeCertPem(test::CertNamed("User Anchor")));
    p11kit.WriteTrustModule(system.string() + ":~/.local/share/pki/trust-source");
    config.systemTrustFromP11Kit = true;
    config.userTrustFolder = user;
    config.anchorFile = temp / "bundle.pem";
    test::WriteFile(*config.anchorFile, test::MakeCertPem(test::CertNamed("Bundle Anchor")));

    EXPECT_EQ(Subjects("ROOT"), (std::vector<std::string>{"System Anchor", "User Anchor"}));
    EXPECT_EQ(Subjects("Disallowed"), std::vector<std::string>{"Blocked"});
    EXPECT_EQ(Subjects("CA"), std::vector<std::string>{"Other"});

    EXPECT_EQ(DeleteRow("ROOT", "System Anchor"), RowDeletion::ReadOnly);
    EXPECT_EQ(DeleteRow("ROOT", "User Anchor"), RowDeletion::Deleted);
    EXPECT_FALSE(fs::exists(user / "anchors/mine.pem"));
    EXPECT_EQ(TrashNames(),
              (std::vector<std::string>{"files/mine.pem", "info/mine.pem.trashinfo"}));
    EXPECT_EQ(Subjects("ROOT"), std::vector<std::string>{"System Anchor"});

    p11kit.RemoveModule("p11-kit-trust"); // no trust module: the anchor file as before
    EXPECT_EQ(Subjects("ROOT"), std::vector<std::string>{"Bundle Anchor"});
}

} // namespace
} // namespace brackenfold
