#include "app/ReportDialog.h"

#include "report/ReportLauncher.h"
#include "report/ReportTypes.h"

#include <wx/filedlg.h>

namespace brackenfold {

namespace {

ReportFileChooser& Chooser() {
    static ReportFileChooser chooser;
    return chooser;
}

ReportLauncher*& Launcher() {
    static ReportLauncher* launcher = nullptr;
    return launcher;
}

} // namespace

void SetReportFileChooser(ReportFileChooser chooser) {
    Chooser() = std::move(chooser);
}

// The toolkit's prompt covers only the name confirmed in the dialog; the command asks
// itself when the chosen type gives the report another name.
std::unique_ptr<wxFileDialog> CreateReportFileDialog(wxWindow* owner) {
    auto dialog = std::make_unique<wxFileDialog>(
        owner, wxFileSelectorPromptStr, wxEmptyString, kInitialReportName,
        wxString::FromUTF8(ReportWildcard()), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dialog->SetFilterIndex(0);
    return dialog;
}

std::optional<ReportFileChoice> ChooseReportFile(wxWindow* owner) {
    if (Chooser())
        return Chooser()(owner);
    const auto dialog = CreateReportFileDialog(owner);
    if (dialog->ShowModal() != wxID_OK)
        return std::nullopt;
    return ReportFileChoice{dialog->GetPath().utf8_string(), dialog->GetFilterIndex() + 1};
}

void SetReportLauncher(ReportLauncher* launcher) {
    Launcher() = launcher;
}

ReportLauncher& GetReportLauncher() {
    return Launcher() ? *Launcher() : PlatformReportLauncher();
}

} // namespace brackenfold
