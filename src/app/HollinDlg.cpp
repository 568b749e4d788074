/*
 * Builds the main window, gives it its first contents and runs certificate scans on a worker
 * thread until the window closes. The constructor sets the size, creates the controls, fills them
 * and then binds the handlers. A scan makes its own store services and reaches the dialog through
 * the shared dispatch, which runs its operations on the main thread. Closing and destroying the
 * window both go through StopWorkers, which shuts the dispatch before it waits for the threads.
 */
#include "app/HollinDlg.h"

#include "app/Artwork.h"
#include "app/CertificateListColumns.h"
#include "app/ControlIds.h"
#include "app/DialogScanWindow.h"
#include "app/DialogUnits.h"
#include "app/PixelFont.h"
#include "app/UserName.h"
#include "certstore/CertScan.h"
#include "certstore/CertificateRow.h"
#include "controls/AccessibleControl.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadePainting.h"
#include "controls/StaticHyperLink.h"
#include "sysinfo/OSDescription.h"

#include <brackenfold/BuildSettings.h>
#include <wx/app.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace brackenfold {

namespace {

// In pixels this is 470 * 6 / 4 = 705 wide and 318 * 13 / 8 = 516 high, the fraction dropped.
constexpr int kClientWidthDu = 470;
constexpr int kClientHeightDu = 318;
// A worker gets this long to notice that the window closes.
constexpr auto kWorkerStopLimit = std::chrono::milliseconds(1000);

// Without wxST_NO_AUTORESIZE, a later SetLabel would resize the line to its new text.
wxStaticText* MakeLine(wxWindow* parent, int id, const char* text, const wxRect& rect) {
    return new wxStaticText(parent, id, text, rect.GetPosition(), rect.GetSize(),
                            wxST_NO_AUTORESIZE | wxALIGN_LEFT);
}

CStaticHyperLink* MakeLink(wxWindow* parent, int id, const char* text, const wxRect& rect,
                           const wxFont& font) {
    // The parent window owns its child controls and deletes them, so the pointers the dialog keeps
    // are not freed by hand.
    return new CStaticHyperLink(parent, id, text, rect.GetPosition(), rect.GetSize(), font);
}

CShadeButton* MakeButton(wxWindow* parent, int id, const char* text, const wxRect& rect) {
    return new CShadeButton(parent, id, text, rect.GetPosition(), rect.GetSize());
}

// The icons are drawn, not loaded, and drawing all their sizes costs more than the rest of
// the window's set-up together: once per process is enough.
const wxIconBundle& ProgramIcons() {
    static const wxIconBundle icons = MakeProgramIcons();
    return icons;
}

} // namespace

CHollinDlg::CHollinDlg(StoreServicesFactory storeServices, UpdateChecker updateChecker)
    : wxDialog(nullptr, wxID_ANY, wxString("Brackenfold - ") + settings::kMakerUrl,
               wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX |
                   wxRESIZE_BORDER),
      m_storeServices(std::move(storeServices)),
      m_dispatch(std::make_shared<MainThreadDispatch>(
          [](std::function<void()> op) { wxTheApp->CallAfter(std::move(op)); })),
      m_background(NewGrainSource()) {
    m_updateChecker = std::move(updateChecker);
    // The paint handler covers the whole client area, so nothing is erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetClientSize(DuToPxX(kClientWidthDu), DuToPxY(kClientHeightDu));
    // Takes the client size set just above, so the two calls cannot be swapped.
    m_background.PrepareAhead(GetClientSize());
    CreateControls();
    OnInitDialog();
    // The handlers below are bound after the set-up, so events raised while the controls are being
    // filled do not reach them.
    BindKeyEvents();
    Bind(wxEVT_CLOSE_WINDOW, &CHollinDlg::OnCloseWindow, this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedButtonScan(); }, ids::kScanButton);
    BindDeletionEvents();
    BindReportEvents();
    BindDetailsEvents();
    BindSearchEvents();
    BindLookEvents();
}

// Covers a window destroyed without a close event; after OnCloseWindow it goes through the same
// steps a second time.
CHollinDlg::~CHollinDlg() {
    StopWorkers();
}

// Controls in template order, which is also the tab order.
void CHollinDlg::CreateControls() {
    SetFont(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).FaceName("Tahoma")));
    m_btnScan = MakeButton(this, ids::kScanButton, "Scan Cert Store", DuRect(360, 73, 101, 26));
    m_btnScan->SetDefault();
    m_staticUser = MakeLine(this, ids::kUserLine, "Username: ", DuRect(7, 73, 240, 9));
    // In pixels the list starts at 9, 178 and measures 684 x 279, which leaves 12 to the right
    // edge of the 705-pixel client area.
    const wxRect list = DuRect(6, 110, 456, 172);
    constexpr int kListHeaderHeight = 28;
    m_listCerts = new CEnhancedListCtrl(this, ids::kCertList, list.GetPosition(), list.GetSize(),
                                        kListHeaderHeight);
    const wxRect banner = DuRect(0, 0, 470, 62);
    m_bannerPicture = MakeBannerImage();
    m_staticBanner = new wxStaticBitmap(this, ids::kBanner, wxBitmap(m_bannerPicture),
                                        banner.GetPosition(), banner.GetSize());
    SetAccessibleName(*m_staticBanner, "Brackenfold - Certificate store viewer");
    // Must come before the links, which are given these fonts when they are created.
    MakeLinkFonts();
    m_linkEnterprise =
        MakeLink(this, ids::kEnterpriseLink, "Download our Enterprise Ravelmoor Now !!!",
                 DuRect(7, 301, 283, 11), m_fontLink);
    m_linkHelp = MakeLink(this, ids::kHelpLink, "Show Help", DuRect(388, 51, 47, 9), m_fontLink);
    m_linkAbout = MakeLink(this, ids::kAboutLink, "About", DuRect(440, 51, 23, 9), m_fontLink);
    m_linkNewVersion =
        MakeLink(this, ids::kNewVersionLink, "", DuRect(7, 52, 231, 9), m_fontNewVersion);
    m_btnReport = MakeButton(this, ids::kReportButton, "Report...", DuRect(390, 292, 71, 20));
    m_btnDelete = MakeButton(this, ids::kDeleteButton, "Delete", DuRect(306, 293, 66, 20));
    m_staticPlatform = MakeLine(this, ids::kPlatformLine, "Platform: ", DuRect(7, 89, 240, 9));
    CreateSearchBar();
}

void CHollinDlg::OnInitDialog() {
    SetIcons(ProgramIcons());
#if defined(__WXMSW__)
    AddAboutToSystemMenu();
#endif
    m_staticPlatform->SetLabel(wxString::FromUTF8("Platform: " + GetOSDescription()));
    m_staticUser->SetLabel(wxString::FromUTF8("Username: " + GetUserLoginName()));
    InitControls();
    MeasureBanner();
    m_btnScan->SetFocus();
    ScheduleUpdateCheck();
}

void CHollinDlg::InitControls() {
    SetUpCertificateColumns(*m_listCerts);
    m_listCerts->SetSortArrow(0, true);
    // Sized as a regular font and only then made semi-bold, as the header always was.
    wxFont headerFont = PixelFont(12, wxFONTWEIGHT_NORMAL);
    headerFont.SetNumericWeight(wxFONTWEIGHT_SEMIBOLD);
    m_listCerts->SetHeaderFont(headerFont);
    InitRowImages();
    m_listCerts->Model().Rows().InsertItem(0, "", -1, 0);
    // The blank first row went straight into the model, so the control is told about it here.
    m_listCerts->RowsAppended();

    InitShadeButtons();
    InitLinks();
    FitTextLines();
    // Report waits for the scan to enable it through DialogScanWindow; Delete waits for a selected
    // row.
    m_btnReport->Disable();
    m_btnDelete->Disable();
}

void CHollinDlg::OnBnClickedButtonScan() {
    // Disabled here, before the worker exists, so that two scans never overlap.
    if (m_closing || !m_btnScan->IsEnabled())
        return;
    m_btnScan->Disable();
    // The previous scan hands Scan back without waiting for the main thread, so its worker may
    // still be finishing when the next click comes.
    m_scanWorker.JoinFor(kWorkerStopLimit);
    // The dispatch and the factory are copied into the worker, so neither depends on the dialog's
    // members staying alive. The raw dialog pointer is only for operations that go through the
    // dispatch.
    m_scanWorker.Start([dispatch = m_dispatch, factory = m_storeServices, dialog = this] {
        auto services = factory();
        DialogScanWindow window(dispatch, dialog);
        StartCertScan(window, *services);
    });
}

void CHollinDlg::OnCloseWindow(wxCloseEvent&) {
    StopWorkers();
    // Run modally, the dialog belongs to the caller of ShowModal, and ending the loop returns
    // control there. Otherwise the window has to delete itself.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Destroy();
}

// The flag goes up first so that a late click starts no new scan. The dispatch closes before the
// joins because this thread, while it waits, cannot run operations for a worker. Each join has its
// own limit, so two slow workers can hold the window for about two seconds.
void CHollinDlg::StopWorkers() {
    m_closing = true;
    m_updateStartTimer.Stop();
    m_dispatch->Close();
    *m_cancelUpdate = true;
    m_scanWorker.JoinFor(kWorkerStopLimit);
    m_updateWorker.JoinFor(kWorkerStopLimit);
}

} // namespace brackenfold
