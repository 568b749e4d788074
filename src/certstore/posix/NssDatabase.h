#pragma once

#include "certstore/posix/NssRows.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace brackenfold {

inline constexpr std::chrono::milliseconds kNssBusyTimeout{3000};

struct NssReadResult {
    bool readable = false;
    std::string problem; // why not, in a few words, when not readable
    bool busy = false;   // another program held it locked past the timeout
    std::vector<NssCertificateRecord> certificates;
};

// Reads the certificates of the NSS database in directory (cert9.db, and key4.db for which
// certificates have a private key) with SQLite, read-only: the rows are copied in one short
// read transaction per file, waiting at most busyTimeout for a writer, and decoded after it
// ended. Any failure (locked past the timeout, a hot journal, an unknown layout, a corrupt
// file) makes the whole database unreadable: never a shorter list.
[[nodiscard]] NssReadResult
ReadNssDatabase(const std::filesystem::path& directory,
                std::chrono::milliseconds busyTimeout = kNssBusyTimeout);

} // namespace brackenfold
