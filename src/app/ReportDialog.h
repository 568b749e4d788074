#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class wxFileDialog;
class wxWindow;

namespace brackenfold {

class ReportLauncher;

// What the save dialog of the Report command gave: the confirmed path and the chosen
// type, counted from 1 in the order of the filter list.
struct ReportFileChoice {
    std::string path;
    int filterIndex = 1;
};

// The save dialog ChooseReportFile shows: HTML selected, and the toolkit asks before the
// confirmed name is replaced.
std::unique_ptr<wxFileDialog> CreateReportFileDialog(wxWindow* owner);

// The save dialog, and the program that opens a finished report. Tests replace both.
using ReportFileChooser = std::function<std::optional<ReportFileChoice>(wxWindow* owner)>;
void SetReportFileChooser(ReportFileChooser chooser);
std::optional<ReportFileChoice> ChooseReportFile(wxWindow* owner);

void SetReportLauncher(ReportLauncher* launcher); // null: the desktop's programs
ReportLauncher& GetReportLauncher();

} // namespace brackenfold
