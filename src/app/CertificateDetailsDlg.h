#pragma once

#include "certinfo/DetailsText.h"

#include <cstdint>
#include <vector>
#include <wx/dialog.h>

class wxTextCtrl;

namespace brackenfold {

// Everything about one certificate, read again from its store: a resizable window whose
// text wraps and scrolls, with Copy (PEM to the clipboard), Export... and Close.
class CCertificateDetailsDlg : public wxDialog {
public:
    CCertificateDetailsDlg(wxWindow* parent, const wxString& subject,
                           const std::vector<DetailsLine>& lines, std::vector<std::uint8_t> der);

    wxTextCtrl& Text() { return *m_textDetails; }
    void OnBnClickedButtonCopy();
    void OnBnClickedButtonExport();

private:
    void FillText(const std::vector<DetailsLine>& lines);

    wxString m_subject;
    std::vector<std::uint8_t> m_der;
    wxTextCtrl* m_textDetails = nullptr;
};

} // namespace brackenfold
