#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>

namespace brackenfold {

enum class NssDeleteResult {
    Deleted,
    NotFound,      // the database does not hold the certificate
    NeedsPassword, // a master password protects the database: nothing is asked, nothing done
    Busy,          // another program holds the database locked: nothing done
    Failed,        // cannot be opened read-write, or NSS refused: nothing changed
};

// Deletes the certificate (its DER) and its trust object from the NSS database (cert9.db and
// key4.db) in directory through libnss3, never by writing the database ourselves. The private
// key stays. A lock held on either file for longer than busyTimeout gives Busy instead of
// waiting as long as NSS itself would.
//
// Opens an NSS context of its own and closes it before returning, so it may run while the
// process uses NSS elsewhere, one call at a time. It only touches the database in directory:
// when NSS cannot tell that database apart in this process (another context still has the
// same directory open, or holds the same certificate from another database), the result is
// Failed.
[[nodiscard]] NssDeleteResult
DeleteFromNssDatabase(const std::filesystem::path& directory, std::span<const std::uint8_t> der,
                      std::chrono::milliseconds busyTimeout = std::chrono::milliseconds(3000));

} // namespace brackenfold
