#include "certstore/windows/CryptoApiStoreServices.h"

#include "util/PlatformTestStores.h"
#include "util/TestCerts.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

constexpr const char* kStores[] = {"CA",        "MY", "ROOT", "SPC", "TRUST", "TrustedPublisher",
                                   "Disallowed"};

std::optional<StoreCertificate> FindIn(StoreServices& services, std::string_view store,
                                       std::string_view subject) {
    auto opened = services.OpenSystemStore(store);
    StoreCertificate certificate;
    while (opened && opened->EnumNext(certificate)) {
        if (certificate.subjectName == subject)
            return certificate;
    }
    return std::nullopt;
}

// What keeps a deleted certificate: the Recycle Bin's items and the program's own folder.
long long KeptCount() {
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof bin;
    long long count = SUCCEEDED(SHQueryRecycleBinW(nullptr, &bin)) ? bin.i64NumItems : 0;
    PWSTR local = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) {
        std::error_code missing;
        const auto folder = std::filesystem::path(local) / L"Brackenfold" / L"Deleted certificates";
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(folder, missing))
            ++count;
        CoTaskMemFree(local);
    }
    return count;
}

TEST(CryptoApiStore, OpensEverySystemStoreAndRootHoldsTheAnchors) {
    CryptoApiStoreServices services;
    for (const char* name : kStores)
        EXPECT_NE(services.OpenSystemStore(name), nullptr) << name;
    auto root = services.OpenSystemStore("ROOT");
    StoreCertificate certificate;
    ASSERT_TRUE(root && root->EnumNext(certificate));
    EXPECT_TRUE(certificate.subjectName.has_value());
    EXPECT_LT(certificate.notBefore, certificate.notAfter);
}

class CryptoApiDeletion : public ::testing::TestWithParam<const char*> {};

// The certificate goes from the store for good, a fresh handle included, and is kept first;
// its neighbour stays; a second deletion finds nothing.
TEST_P(CryptoApiDeletion, RemovesOnlyThatCertificateAndKeepsItFirst) {
    const char* store = GetParam();
    test::PlatformTestStores stores;
    const std::string doomed = test::MakeCertDer(test::CertNamed("Bracken deletion doomed"));
    const std::string kept = test::MakeCertDer(test::CertNamed("Bracken deletion kept"));
    ASSERT_TRUE(stores.Add(store, doomed));
    ASSERT_TRUE(stores.Add(store, kept));
    CryptoApiStoreServices services;
    const auto found = FindIn(services, store, "Bracken deletion doomed");
    ASSERT_TRUE(found);

    const auto stored = services.ReadCertificate(*found);
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::string(stored->der.begin(), stored->der.end()), doomed);

    const long long keptBefore = KeptCount();
    EXPECT_EQ(services.OpenSystemStore(store)->Delete(*found), DeleteResult::Deleted);
    EXPECT_FALSE(stores.Holds(store, doomed));
    EXPECT_TRUE(stores.Holds(store, kept));
    EXPECT_EQ(KeptCount(), keptBefore + 1);
    EXPECT_FALSE(services.ReadCertificate(*found));
    EXPECT_EQ(services.OpenSystemStore(store)->Delete(*found), DeleteResult::NotFound);
}

INSTANTIATE_TEST_SUITE_P(UserStores, CryptoApiDeletion, ::testing::Values("MY", "Disallowed"));

} // namespace
} // namespace brackenfold
