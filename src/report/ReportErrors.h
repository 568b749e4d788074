#pragma once

#include <string>
#include <string_view>

namespace brackenfold {

// Title of the message box that tells the user a report could not be written.
inline constexpr const char* kReportErrorTitle = "Brackenfold";

// A report file that could not be written.
struct ReportFailure {
    std::string_view kind; // "HTML", "text", "XML" or "CSV"
    std::string path;      // the path the writer was given
    int errorNumber = 0;   // errno of the operation that failed
};

// The text for the user: what could not be created, where, why, and what to check.
std::string ReportFailureMessage(const ReportFailure& failure);

// Where a writer reports that it gave up. The window shows the message in an error
// message box titled kReportErrorTitle; the command line prints it.
class ReportErrorSink {
public:
    virtual ~ReportErrorSink() = default;
    virtual void ReportFileNotCreated(const ReportFailure& failure) = 0;
};

} // namespace brackenfold
