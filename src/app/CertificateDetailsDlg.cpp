/*
 * Shows one certificate as styled text and lets the user copy it as PEM or export it to a file.
 * The constructor keeps the subject and the DER bytes, since both button handlers work from those
 * bytes and not from the displayed text, while lines is needed only during FillText. Closing calls
 * EndModal, so the dialog has to be shown with ShowModal.
 */
#include "app/CertificateDetailsDlg.h"

#include "app/ExportDialog.h"
#include "app/MessageBox.h"
#include "controls/AccessibleControl.h"
#include "report/FileOps.h"

#include <cstring>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace brackenfold {

namespace {

constexpr int kCopyButton = wxID_COPY;
constexpr int kExportButton = wxID_SAVEAS;
constexpr int kMargin = 8;

} // namespace

CCertificateDetailsDlg::CCertificateDetailsDlg(wxWindow* parent, const wxString& subject,
                                               const std::vector<DetailsLine>& lines,
                                               std::vector<std::uint8_t> der)
    : wxDialog(parent, wxID_ANY, "Certificate - " + subject, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      m_subject(subject), m_der(std::move(der)) {
    MakeAccessibleDialog(*this);
    // On Windows the label and value styles need a rich text control. Read-only stops the user's
    // typing but not AppendText.
    m_textDetails = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxTE_BESTWRAP);
    FillText(lines);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kCopyButton, "&Copy"));
    buttons->AddSpacer(kMargin);
    buttons->Add(new wxButton(this, kExportButton, "&Export..."));
    // Takes up the spare width, which keeps Close at the right edge while Copy and Export stay at
    // the left.
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CLOSE, "Close"));
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the text all the extra height when the window grows; the button row keeps
    // its own.
    column->Add(m_textDetails, wxSizerFlags(1).Expand().Border(wxALL, kMargin));
    column->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, kMargin));
    SetSizer(column);
    SetSize(FromDIP(wxSize(600, 520)));
    SetMinSize(FromDIP(wxSize(360, 260)));
    // Escape then acts as a press of the Close button and ends in the handler bound to wxID_CLOSE
    // below.
    SetEscapeId(wxID_CLOSE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedButtonCopy(); }, kCopyButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedButtonExport(); }, kExportButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CLOSE); }, wxID_CLOSE);
    CentreOnParent();
}

// A label in bold on a line of its own, each line of its value indented below it: values
// as long as a distinguished name wrap within the window.
void CCertificateDetailsDlg::FillText(const std::vector<DetailsLine>& lines) {
    wxTextAttr label;
    label.SetFontWeight(wxFONTWEIGHT_BOLD);
    // Read before the bold style is first set, so it holds the initial style to return to after
    // each label.
    const wxTextAttr value = m_textDetails->GetDefaultStyle();
    for (const DetailsLine& line : lines) {
        m_textDetails->SetDefaultStyle(label);
        m_textDetails->AppendText(wxString::FromUTF8(line.label) + "\n");
        m_textDetails->SetDefaultStyle(value);
        // A value of "A\nB" becomes "    A\n    B": the prefix indents the first line and Replace
        // the others. The closing newline is added only afterwards, so the next label is not
        // indented.
        wxString text = "    " + wxString::FromUTF8(line.value);
        text.Replace("\n", "\n    ");
        m_textDetails->AppendText(text + "\n");
    }
    // Appending leaves the caret at the end; this brings the window back to the first line.
    m_textDetails->SetInsertionPoint(0);
    m_textDetails->ShowPosition(0);
}

void CCertificateDetailsDlg::OnBnClickedButtonCopy() {
    // Holds the clipboard open until the method returns. If it cannot be opened, nothing is
    // copied.
    wxClipboardLocker locker;
    if (!locker)
        return;
    // The clipboard takes ownership of the data object, so it must not be deleted here. Flush asks
    // for the text to stay available after the program exits.
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(CertificatePem(m_der))));
    wxTheClipboard->Flush();
}

void CCertificateDetailsDlg::OnBnClickedButtonExport() {
    const auto choice = ChooseExportFile(this, ExportFileName(m_subject.utf8_string()));
    if (!choice)
        return;
    // Any result other than 0 is treated as an errno value, which strerror puts into words for the
    // message.
    const int error = ExportCertificate(SystemFileOps(), choice->path, m_der, choice->type);
    if (error != 0)
        ShowMessageBox(this,
                       wxString::FromUTF8("The certificate could not be saved to " + choice->path +
                                          ": " + std::strerror(error)),
                       wxOK | wxICON_ERROR);
}

} // namespace brackenfold
