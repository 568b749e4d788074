#pragma once

#include "certstore/CertificateRow.h"
#include "controls/EnhancedListModel.h"

#include <array>

namespace brackenfold {

// A visible column of the certificate list as the window shows it.
struct CertColumnSpec {
    const char* heading;
    int width; // pixels
    int sortType;
};

inline constexpr std::array<CertColumnSpec, kVisibleCertColumns> kCertColumnSpecs{{
    {"Cert Store Name", 130, SORT_TEXT},
    {"Cert Subject Name", 210, SORT_TEXT},
    {"Cert Issuer Name", 180, SORT_TEXT},
    {"Issue Date", 80, SORT_DATE},
    {"Expiry Date", 80, SORT_DATE},
}};

// Gives an empty list the certificate list's columns, in the window's order: the five
// visible ones, the two colour columns, the sort types, then the hidden fingerprint
// column, locked at width 0. The window and the command line both use it, so that their
// rows read back alike.
void SetUpCertificateList(EnhancedListModel& list);

} // namespace brackenfold
