#pragma once

#include "certstore/StoreServices.h"

#include <string>
#include <string_view>

namespace brackenfold {

// What a row tells about its certificate: enough to find it again in its store.
struct RowIdentity {
    std::string storeName; // display name, column 0
    std::string subject;
    std::string issueDate;
    std::string expiryDate;
    std::string fingerprint; // hex SHA-256; empty for rows that carry none
};

// Whether certificate is the one the row stands for. The subject is compared (ignoring
// ASCII case) only when the certificate has a name; the two date texts always. A row with
// a fingerprint matches only the certificate with that fingerprint, so of two
// certificates with equal subject and dates the selected one is found.
[[nodiscard]] bool CheckCertificate(const StoreCertificate& certificate, const RowIdentity& row);

enum class RowDeletion {
    NoStore,  // the row names no catalogue store, or the store cannot be opened: say nothing
    NotFound, // "no longer present"
    Refused,  // "insufficient permissions"
    ReadOnly, // the operating system's anchors hold it
    Busy,     // a database of it is locked by another program
    Deleted,
};

inline constexpr const char* kNoLongerPresentMessage =
    "Specified Certificate is no longer present in the System Store";
inline constexpr const char* kDeleteRefusedMessage =
    "Failed to delete the selected certficate due to insufficient permissions";
inline constexpr const char* kAnchorNotDeletedMessage =
    "This certificate belongs to the operating system's trust anchors and cannot be deleted "
    "here.";

inline constexpr const char* kDatabaseBusyMessage =
    "The certificate database is in use by another program. Close the browser or mail "
    "client that uses it and try again.";

// Finds the row's certificate in its store (the first that matches) and deletes it, with
// every other copy of it the store holds.
[[nodiscard]] RowDeletion DeleteCertificateOfRow(StoreServices& services, const RowIdentity& row);

} // namespace brackenfold
