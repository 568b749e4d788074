// The Report command of the main window.
#include "app/ControlIds.h"
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "app/ReportDialog.h"
#include "artwork/BannerSource.h"
#include "controls/EnhancedListCtrl.h"
#include "report/ReportAction.h"
#include "report/ReportContext.h"
#include "report/ReportErrors.h"
#include "report/ReportPath.h"

namespace brackenfold {

namespace {

// Writers tell the user in an error message box owned by the window.
class MessageBoxErrorSink final : public ReportErrorSink {
public:
    explicit MessageBoxErrorSink(wxWindow* owner) : m_owner(owner) {}
    void ReportFileNotCreated(const ReportFailure& failure) override {
        ShowMessageBox(m_owner, wxString::FromUTF8(ReportFailureMessage(failure)),
                       wxOK | wxICON_ERROR);
    }

private:
    // Not owned: the sink is a local of the click handler, whose own window it points to.
    wxWindow* m_owner;
};

// The banner saved beside HTML reports, drawn once.
const BannerImage& BannerPicture() {
    // Loaded at the first call, so only the first report with a chosen file waits for it; the
    // static keeps the address handed to the report context valid afterwards.
    static const BannerImage banner = LoadBannerImage();
    return banner;
}

} // namespace

void CHollinDlg::BindReportEvents() {
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedButtonClear(); }, ids::kReportButton);
}

// Runs on a click of the Report button, despite its name.
void CHollinDlg::OnBnClickedButtonClear() {
    const auto choice = ChooseReportFile(this);
    // Without a chosen file the command ends before the banner is loaded or a report is started.
    if (!choice)
        return;
    MessageBoxErrorSink errors(this);
    ReportContext context(errors);
    context.banner.image = &BannerPicture();
    // Only Yes gives true; No, or a box that ends with wxCANCEL, counts as a refusal to replace.
    const auto confirmReplace = [this](const std::string& path) {
        return ShowMessageBox(this, wxString::FromUTF8(ReplaceQuestion(path)),
                              wxYES_NO | wxICON_QUESTION) == wxYES;
    };
    WriteAndOpenReport(m_listCerts->Model(), choice->path, choice->filterIndex, context,
                       GetReportLauncher(), confirmReplace);
}

} // namespace brackenfold
