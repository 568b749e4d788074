#pragma once

#include "controls/EnhancedListModel.h"
#include "report/ReportContext.h"

#include <string>

namespace brackenfold {

// The four report writers. Each writes the rows of the list in their current display
// order to path, with CRLF line ends, and returns 1 when the file was written whole, or 0
// after telling context.errors that it could not be; an earlier file of that name is then
// left as it was.
[[nodiscard]] int ExportResultToFile(const EnhancedListModel& list, const std::string& path,
                                     const ReportContext& context);
[[nodiscard]] int ExportResultToTextFile(const EnhancedListModel& list, const std::string& path,
                                         const ReportContext& context);
[[nodiscard]] int ExportResultToXMLFile(const EnhancedListModel& list, const std::string& path,
                                        const ReportContext& context);
[[nodiscard]] int ExportResultToCSVFile(const EnhancedListModel& list, const std::string& path,
                                        const ReportContext& context);

using ReportWriter = int (*)(const EnhancedListModel&, const std::string&, const ReportContext&);

} // namespace brackenfold
