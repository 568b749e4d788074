#pragma once

#include "certstore/FileTime.h"
#include "certstore/StoreServices.h"
#include "controls/ColorRef.h"

#include <string>
#include <string_view>

namespace brackenfold {

class EnhancedListModel;

// Columns of the certificate list. The colour columns follow the visible ones; the
// fingerprint column, hidden too, comes after them.
enum CertColumn : int {
    COL_STORE = 0,
    COL_SUBJECT = 1,
    COL_ISSUER = 2,
    COL_ISSUE_DATE = 3,
    COL_EXPIRY_DATE = 4,
    COL_BACK_COLOR = 5,
    COL_TEXT_COLOR = 6,
    COL_FINGERPRINT = 7,
};
inline constexpr int kVisibleCertColumns = 5;
inline constexpr const char* kUnknownName = "unknown";
inline constexpr const char* kFingerprintHeading = "Fingerprint";

// One line of the certificate list, built off the main thread and added on it.
struct CertificateRow {
    std::string_view storeName; // points into the catalogue
    std::string subject;
    std::string issuer;
    std::string issueDate;
    std::string expiryDate;
    ColorRef textColor = kColorBlack;
    ColorRef backColor = kColorWhite;
    std::string fingerprint; // hex SHA-256, or empty
};

CertificateRow BuildCertificateRow(std::string_view storeDisplayName,
                                   const StoreCertificate& certificate, FileTime now);

// Appends the row at index n (the row count), item data n, image 0, with its colours.
void AddCertificateToList(EnhancedListModel& list, const CertificateRow& row);

} // namespace brackenfold
