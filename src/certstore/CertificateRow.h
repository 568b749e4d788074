#pragma once

#include "certstore/CertState.h"
#include "certstore/FileTime.h"
#include "certstore/StoreServices.h"
#include "controls/ColorRef.h"

#include <string>
#include <string_view>
#include <utility>

namespace brackenfold {

class EnhancedListModel;

// Columns of the certificate list. The colour columns follow the visible ones; the
// fingerprint, validity and location columns, hidden too, come after them.
enum CertColumn : int {
    COL_STORE = 0,
    COL_SUBJECT = 1,
    COL_ISSUER = 2,
    COL_ISSUE_DATE = 3,
    COL_EXPIRY_DATE = 4,
    COL_BACK_COLOR = 5,
    COL_TEXT_COLOR = 6,
    COL_FINGERPRINT = 7,
    COL_VALIDITY = 8, // both ends of the validity period, for the state in words
    COL_LOCATION = 9, // where the certificate was found, to read it again
};
inline constexpr int kVisibleCertColumns = 5;
inline constexpr const char* kUnknownName = "unknown";
inline constexpr const char* kFingerprintHeading = "Fingerprint";
inline constexpr const char* kValidityHeading = "Validity";
inline constexpr const char* kLocationHeading = "Location";
// The hidden columns after the colour columns, in order.
inline constexpr std::pair<int, const char*> kHiddenCertColumns[] = {
    {COL_FINGERPRINT, kFingerprintHeading},
    {COL_VALIDITY, kValidityHeading},
    {COL_LOCATION, kLocationHeading},
};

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
    int image = 0;           // the state's icon: a CertState
    std::string validity;    // EncodeValidity
    std::string location;    // EncodeLocation
};

CertificateRow BuildCertificateRow(std::string_view storeDisplayName,
                                   const StoreCertificate& certificate, FileTime now);

// Appends the row at index n (the row count), item data n, with its image and colours.
void AddCertificateToList(EnhancedListModel& list, const CertificateRow& row);

} // namespace brackenfold
