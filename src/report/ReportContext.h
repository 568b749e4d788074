#pragma once

#include "report/BannerImage.h"
#include "report/FileOps.h"
#include "report/ReportErrors.h"

#include <optional>
#include <string>
#include <string_view>

namespace brackenfold {

// The banner file the HTML report refers to.
struct HtmlBanner {
    // The private folder that holds it; nullopt: DefaultBannerFolder(); empty: none could
    // be determined, and the page refers to no file.
    std::optional<std::string> folder;
    // The picture to save when the file is missing; null: none is saved.
    const BannerImage* image = nullptr;
};

// What a report writer needs besides the rows and the path.
struct ReportContext {
    explicit ReportContext(ReportErrorSink& errorSink, FileOps& fileOps = SystemFileOps())
        : errors(errorSink), files(fileOps) {}

    ReportErrorSink& errors;
    FileOps& files;
    HtmlBanner banner;
};

// Tells the sink that the report of this kind could not be written; returns 0, the
// writers' failure result.
int ReportNotCreated(const ReportContext& context, std::string_view kind, const std::string& path,
                     int errorNumber);

} // namespace brackenfold
