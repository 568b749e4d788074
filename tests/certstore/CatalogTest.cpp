#include "certstore/CertStoreCatalog.h"

#include <gtest/gtest.h>

namespace brackenfold {
namespace {

TEST(CertStoreCatalog, HoldsTheSevenStoresInScanOrder) {
    const char* names[] = {"CA", "MY", "ROOT", "SPC", "TRUST", "TrustedPublisher", "Disallowed"};
    ASSERT_EQ(CertStoreCatalog.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(CertStoreCatalog[i].systemName, names[i]);
}

TEST(CertStoreCatalog, FindsByDisplayNameIgnoringAsciiCase) {
    struct {
        const char* text;
        const char* systemName; // null: no entry
    } cases[] = {
        {"Root Certificates", "ROOT"},
        {"root certificates", "ROOT"},
        {"ROOT CERTIFICATES", "ROOT"},
        {"Root Certificate", nullptr},
        {"Root Certificates ", nullptr},
        {"", nullptr},
        {"Untrusted Certificates", "Disallowed"},
        {"trusted publisher certificates", "TrustedPublisher"},
    };
    for (const auto& c : cases) {
        const CertStoreInfo* found = FindStoreByDisplayName(c.text);
        if (!c.systemName) {
            EXPECT_EQ(found, nullptr) << c.text;
        } else {
            ASSERT_NE(found, nullptr) << c.text;
            EXPECT_EQ(found->systemName, c.systemName);
        }
    }
}

} // namespace
} // namespace brackenfold
