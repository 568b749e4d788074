/*
 * Stops at the first step that fails, so the viewer starts only after the writer returned nonzero.
 */
#include "report/ReportAction.h"

#include "report/ReportPath.h"

namespace brackenfold {

bool WriteAndOpenReport(const EnhancedListModel& list, std::string_view confirmedPath,
                        int filterIndex, const ReportContext& context, ReportLauncher& launcher,
                        const ConfirmReplace& confirmReplace) {
    const ReportType* type = FindReportType(filterIndex);
    if (type == nullptr)
        return false;
    // From here on only the final path counts: "d/a.txt" confirmed as HTML is checked, written and
    // opened as "d/a.html".
    const std::string path = BuildReportPath(confirmedPath, *type);
    if (MustAskBeforeReplacing(std::string(confirmedPath), path) && !confirmReplace(path))
        return false;
    if (type->writer(list, path, context) == 0)
        return false;
    launcher.Open(path, type->viewer);
    return true;
}

} // namespace brackenfold
