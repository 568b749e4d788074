#include "certstore/posix/PosixStoreServices.h"

#include "util/TempDir.h"
#include "util/TestCerts.h"

#include <openssl/crypto.h>
#include <openssl/err.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace brackenfold {
namespace {

// OpenSSL's allocations, counted, with the nth one (from 1) failing when failAt is set.
std::atomic<long> g_live{0};
std::atomic<long> g_calls{0};
std::atomic<long> g_failAt{0}; // 0: none fails

bool FailsNow() {
    const long call = ++g_calls;
    return call == g_failAt.load();
}

void* CountingMalloc(std::size_t size, const char*, int) {
    if (FailsNow())
        return nullptr;
    void* block = std::malloc(size);
    if (block)
        ++g_live;
    return block;
}

void CountingFree(void* block, const char*, int) {
    if (block)
        --g_live;
    std::free(block);
}

// As OpenSSL's own: null grows from nothing, size 0 frees.
void* CountingRealloc(void* block, std::size_t size, const char* file, int line) {
    if (!block)
        return CountingMalloc(size, file, line);
    if (size == 0) {
        CountingFree(block, file, line);
        return nullptr;
    }
    return FailsNow() ? nullptr : std::realloc(block, size);
}

// Every certificate of the CA store as the scan gets it, through the store's own reading.
std::vector<StoreCertificate> ReadStore(const PosixStoreConfig& config) {
    PosixStoreServices services(config);
    std::vector<StoreCertificate> certificates;
    const auto store = services.OpenSystemStore("CA");
    StoreCertificate certificate;
    while (store && store->EnumNext(certificate))
        certificates.push_back(certificate);
    return certificates;
}

auto Fields(const StoreCertificate& c) {
    return std::tie(c.subjectName, c.issuerName, c.notBefore, c.notAfter, c.fingerprint,
                    c.location.path, c.location.offset, c.location.length);
}

// Whether every certificate of got is one of expected, whole and in the same order.
bool IsOrderedSubset(const std::vector<StoreCertificate>& got,
                     const std::vector<StoreCertificate>& expected) {
    std::size_t next = 0;
    for (const auto& certificate : got) {
        while (next < expected.size() && Fields(expected[next]) != Fields(certificate))
            ++next;
        if (next++ == expected.size())
            return false;
    }
    return true;
}

// The per-thread error queue keeps its buffers after ERR_clear_error; they are dropped here
// so that they are not taken for a leak.
long LiveAfterCleanUp() {
    ERR_clear_error();
    OPENSSL_thread_stop();
    return g_live.load();
}

TEST(ReaderAllocationFailure, EachFailingAllocationSkipsAtMostWhatItHit) {
    test::TempDir temp;
    test::CertSpec bmpName;
    bmpName.subject = {{"CN", V_ASN1_BMPSTRING, std::string("\0B\0M\0P", 6)}};
    test::CertSpec altNameOnly;
    altNameOnly.subject = {{"C", V_ASN1_PRINTABLESTRING, "DE"}};
    altNameOnly.subjectAltEmail = "alt@example.org";
    test::CertSpec after2049 = test::CertNamed("After 2049");
    after2049.notAfter = {2051, 3, 4};
    test::WriteFile(temp / "stores" / "CA" / "bundle.pem",
                    test::MakeCertPem(test::CertNamed("Plain")) + test::MakeCertPem(bmpName) +
                        test::MakeCertPem(altNameOnly) + test::MakeCertPem(after2049));
    PosixStoreConfig config;
    config.storesRoot = temp / "stores";

    const auto expected = ReadStore(config); // also fills OpenSSL's caches of its own
    ASSERT_EQ(expected.size(), 4u);
    const long baseline = LiveAfterCleanUp();

    long points = 0;
    for (long n = 1;; ++n) {
        g_calls = 0;
        g_failAt = n;
        const auto got = ReadStore(config);
        g_failAt = 0;
        const bool injected = g_calls.load() >= n;
        EXPECT_EQ(LiveAfterCleanUp(), baseline) << "allocation " << n;
        EXPECT_TRUE(IsOrderedSubset(got, expected)) << "allocation " << n;
        if (!injected) {
            EXPECT_EQ(got.size(), expected.size());
            break;
        }
        ++points;
    }
    std::printf("fault points injected: %ld\n", points);
    EXPECT_GT(points, 0);
}

} // namespace
} // namespace brackenfold

// The hooks go in before OpenSSL allocates anything: it refuses them afterwards.
int main(int argc, char** argv) {
    if (!CRYPTO_set_mem_functions(brackenfold::CountingMalloc, brackenfold::CountingRealloc,
                                  brackenfold::CountingFree)) {
        std::fprintf(stderr, "OpenSSL allocated before main\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
