/*
 * Joins the failure's fields into one message, adding the system's reason only when there is one.
 */
#include "report/ReportErrors.h"

#include <cstring>

namespace brackenfold {

std::string ReportFailureMessage(const ReportFailure& failure) {
    std::string message = "The ";
    message += failure.kind;
    message += " report file cannot be created:\n";
    message += failure.path;
    // For 0, strerror would give a success text beneath a failure.
    if (failure.errorNumber != 0) {
        message += "\n(";
        message += std::strerror(failure.errorNumber);
        message += ')';
    }
    message += "\n\nPlease check that the path is valid and that the folder can be written to.";
    return message;
}

} // namespace brackenfold
