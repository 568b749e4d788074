#pragma once

#include "controls/EnhancedListModel.h"
#include "report/ReportContext.h"
#include "report/ReportLauncher.h"

#include <functional>
#include <string>
#include <string_view>

namespace brackenfold {

// Asked before a file that the user did not confirm is replaced; true for "Yes". The
// window shows ReplaceQuestion(path) in a Yes/No message box.
using ConfirmReplace = std::function<bool(const std::string& path)>;

// The Report command once the save dialog was confirmed: builds the final path from the
// confirmed one and the chosen type, asks before replacing a file the user did not
// confirm, writes the report and opens it. Returns true when the report was written;
// false when the type is unknown, the user declined, or the writer failed (it has then
// told context.errors).
bool WriteAndOpenReport(const EnhancedListModel& list, std::string_view confirmedPath,
                        int filterIndex, const ReportContext& context, ReportLauncher& launcher,
                        const ConfirmReplace& confirmReplace);

} // namespace brackenfold
