/*
 * Passes a writer's failure to the sink, then returns the 0 that WriteAndOpenReport tests for.
 */
#include "report/ReportContext.h"

namespace brackenfold {

int ReportNotCreated(const ReportContext& context, std::string_view kind, const std::string& path,
                     int errorNumber) {
    context.errors.ReportFileNotCreated(ReportFailure{kind, path, errorNumber});
    return 0;
}

} // namespace brackenfold
