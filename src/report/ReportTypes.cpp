/*
 * Searches the constant table of report types and flattens it into the dialog's list; the pointers
 * returned refer to that table and stay valid throughout the program.
 */
#include "report/ReportTypes.h"

#include <algorithm>

namespace brackenfold {

const ReportType* FindReportType(int filterIndex) {
    // Compares the stored number instead of subscripting with it, so 0 or 5 finds nothing.
    const auto it = std::find_if(kReportTypes.begin(), kReportTypes.end(),
                                 [&](const ReportType& t) { return t.filterIndex == filterIndex; });
    return it == kReportTypes.end() ? nullptr : &*it;
}

const ReportType* FindReportTypeByName(std::string_view name) {
    const auto it = std::find_if(kReportTypes.begin(), kReportTypes.end(),
                                 [&](const ReportType& t) { return t.name == name; });
    return it == kReportTypes.end() ? nullptr : &*it;
}

std::string ReportWildcard() {
    std::string wildcard;
    // Table order becomes dialog order, so entries must stay sorted by filterIndex.
    for (const ReportType& type : kReportTypes) {
        if (!wildcard.empty())
            wildcard.push_back('|');
        wildcard.append(type.label);
        wildcard.push_back('|');
        wildcard.append(type.pattern);
    }
    return wildcard;
}

} // namespace brackenfold
