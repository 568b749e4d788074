#pragma once

#include <array>
#include <string_view>

namespace brackenfold {

struct CertStoreInfo {
    std::string_view systemName;  // the name the store services open
    std::string_view displayName; // the text of the list's first column
};

// The seven stores of the current user, in scan order.
inline constexpr std::array<CertStoreInfo, 7> CertStoreCatalog{{
    {"CA", "CA Certificates"},
    {"MY", "Private Certificates"},
    {"ROOT", "Root Certificates"},
    {"SPC", "Software Publisher Certificates"},
    {"TRUST", "Enterprise Trust Certificates"},
    {"TrustedPublisher", "Trusted Publisher Certificates"},
    {"Disallowed", "Untrusted Certificates"},
}};

// The first entry whose display name equals text, ignoring ASCII letter case; null if none.
const CertStoreInfo* FindStoreByDisplayName(std::string_view text);

} // namespace brackenfold
