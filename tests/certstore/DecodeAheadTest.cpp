// Decoding a store's files on several threads must hand out exactly what one thread would,
// in the same order, and must end at once when the enumeration is abandoned.
#include "PosixStoreFixture.h"

#include "util/TestCerts.h"

#include <chrono>

namespace brackenfold::test {
namespace {

class DecodeAheadTest : public PosixStoreFixture {
protected:
    // Files of one, of none and of several certificates, with one certificate in every
    // bundle. Returns how many certificates the store lists.
    std::size_t WriteMixedStore(int files) {
        std::filesystem::create_directories(StoreDir());
        const std::string shared = MakeCertPem(CertNamed("shared"));
        std::size_t listed = 0;
        for (int i = 0; i < files; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%05d.pem", i);
            std::string contents;
            if (i % 7 == 3) {
                contents = "not a certificate";
            } else if (i % 5 == 0) {
                contents = MakeCertPem(CertNamed("bundle " + std::to_string(i) + " a")) + shared +
                           MakeCertPem(CertNamed("bundle " + std::to_string(i) + " b"));
                listed += i == 0 ? 3 : 2; // "shared" counts once
            } else {
                contents = MakeCertPem(CertNamed("single " + std::to_string(i)));
                listed += 1;
            }
            WriteFile(StoreDir() / name, contents);
        }
        return listed;
    }

    std::vector<std::string> Listing(int threads) {
        config.decodeThreads = threads;
        std::vector<std::string> listing;
        for (const auto& certificate : ReadStore())
            listing.push_back(certificate.subjectName.value_or("?") + "@" +
                              certificate.location.path + ":" +
                              std::to_string(certificate.location.offset));
        return listing;
    }
};

TEST_F(DecodeAheadTest, EveryThreadCountListsTheSameCertificatesInFileOrder) {
    const std::size_t listed = WriteMixedStore(120);
    const auto sequential = Listing(1);
    ASSERT_EQ(sequential.size(), listed);
    EXPECT_EQ(sequential.front().substr(0, 10), "bundle 0 a");
    for (int threads : {2, 3, 8})
        EXPECT_EQ(Listing(threads), sequential) << threads << " threads";
}

TEST_F(DecodeAheadTest, AnAbandonedEnumerationEndsAtOnce) {
    WriteMixedStore(400);
    config.decodeThreads = 4;
    PosixStoreServices services(config);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 20; ++round) {
        auto store = services.OpenSystemStore("CA");
        StoreCertificate certificate;
        ASSERT_TRUE(store->EnumNext(certificate));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

} // namespace
} // namespace brackenfold::test
