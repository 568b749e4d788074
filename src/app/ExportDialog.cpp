/*
 * Asks where to save a certificate and in which format, through the chooser set with
 * SetExportFileChooser if there is one, otherwise through the toolkit's save dialog; cancelling
 * that dialog gives nullopt.
 */
#include "app/ExportDialog.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

namespace brackenfold {

namespace {

// The order matters: ChooseExportFile takes filter index 1, the second pair, as DER and anything
// else as PEM.
constexpr const char* kExportTypes = "PEM certificate (*.pem)|*.pem|DER certificate (*.cer)|*.cer";

ExportFileChooser& Chooser() {
    static ExportFileChooser chooser;
    return chooser;
}

} // namespace

void SetExportFileChooser(ExportFileChooser chooser) {
    Chooser() = std::move(chooser);
}

std::optional<ExportFileChoice> ChooseExportFile(wxWindow* owner, const std::string& name) {
    if (Chooser())
        return Chooser()(owner, name);
    wxFileDialog dialog(owner, "Export Certificate", wxEmptyString, wxString::FromUTF8(name),
                        kExportTypes, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    const bool der = dialog.GetFilterIndex() == 1;
    return ExportFileChoice{dialog.GetPath().utf8_string(),
                            der ? CertificateFileType::Der : CertificateFileType::Pem};
}

} // namespace brackenfold
