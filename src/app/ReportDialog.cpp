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

// HTML is chosen when the dialog opens; no overwrite prompt here, as the command asks
// itself when the final name differs from the confirmed one.
std::optional<ReportFileChoice> ChooseReportFile(wxWindow* owner) {
    if (Chooser())
        return Chooser()(owner);
    wxFileDialog dialog(owner, wxFileSelectorPromptStr, wxEmptyString, kInitialReportName,
                        wxString::FromUTF8(ReportWildcard()), wxFD_SAVE);
    dialog.SetFilterIndex(0);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return ReportFileChoice{dialog.GetPath().utf8_string(), dialog.GetFilterIndex() + 1};
}

void SetReportLauncher(ReportLauncher* launcher) {
    Launcher() = launcher;
}

ReportLauncher& GetReportLauncher() {
    static PosixReportLauncher desktop;
    return Launcher() ? *Launcher() : desktop;
}

} // namespace brackenfold
