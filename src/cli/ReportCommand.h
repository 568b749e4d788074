#pragma once

#include "certstore/CertScan.h"
#include "report/BannerImage.h"
#include "report/FileOps.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace brackenfold {

struct ReportCommandOptions {
    std::function<FileTime()> clock = CurrentFileTime;
    const BannerImage* banner = nullptr;     // saved for an HTML report when given
    std::optional<std::string> bannerFolder; // nullopt: the default private folder
    FileOps* files = nullptr;                // null: the real file system
    std::optional<int> expiringWithinDays;   // only the certificates --list would keep
};

// Scans the seven stores as --list does and writes the rows, in scan order, as the report
// the window's Report command would write: the format named by format, else the one of
// the path's extension, else HTML. The file goes to path exactly; nothing is opened.
// Prints the path written and returns 0 (kExitCertificatesNeedAttention when
// expiringWithinDays was given and the report holds a certificate), or prints why it could
// not be written to err and returns 1.
int RunReportCommand(StoreServices& services, const std::string& path,
                     std::optional<std::string> format, std::ostream& out, std::ostream& err,
                     const ReportCommandOptions& options = {});

} // namespace brackenfold
