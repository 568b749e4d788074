#pragma once

#include "certstore/CertDeletion.h"
#include "certstore/StoreServices.h"
#include "controls/ShadeButton.h"
#include "controls/ShadePainting.h"
#include "dispatch/MainThreadDispatch.h"
#include "dispatch/WorkerThread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/timer.h>

class wxListEvent;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

namespace brackenfold {

class CEnhancedListCtrl;
class CStaticHyperLink;

// Makes the store services a scan or a deletion works with; each call gives a fresh,
// independent instance so a worker owns its own.
using StoreServicesFactory = std::function<std::unique_ptr<StoreServices>()>;
// The update check the window runs at start: the notice text, or nothing. It ends soon
// after cancel is raised.
using UpdateChecker = std::function<std::optional<std::string>(const std::atomic<bool>& cancel)>;
UpdateChecker DefaultUpdateChecker();

// The main window.
class CHollinDlg : public wxDialog {
public:
    explicit CHollinDlg(StoreServicesFactory storeServices,
                        UpdateChecker updateChecker = DefaultUpdateChecker());
    ~CHollinDlg() override;

    // Window operations, used by the scan worker through the dispatch and by tests.
    CEnhancedListCtrl& List() { return *m_listCerts; }
    CShadeButton& ScanButton() { return *m_btnScan; }
    CShadeButton& ReportButton() { return *m_btnReport; }
    CShadeButton& DeleteButton() { return *m_btnDelete; }
    CStaticHyperLink& HelpLink() { return *m_linkHelp; }
    CStaticHyperLink& AboutLink() { return *m_linkAbout; }
    CStaticHyperLink& NewVersionLink() { return *m_linkNewVersion; }
    CStaticHyperLink& EnterpriseLink() { return *m_linkEnterprise; }
    wxStaticText& UserLine() { return *m_staticUser; }
    wxStaticText& PlatformLine() { return *m_staticPlatform; }
    wxStaticBitmap& Banner() { return *m_staticBanner; }
    bool IsScanRunning() const { return m_scanWorker.Running() && !m_scanWorker.Finished(); }

    void OnBnClickedButtonScan();
    // Scan comes back with the keyboard focus, unless the user moved it meanwhile.
    void EnableScanButton(bool enable);
    void ShowNewVersionNotice(const wxString& text);
    void OnBnClickedButtonDelete();
    void OnBnClickedButtonClear(); // the Report command (HollinDlgReport.cpp)
    bool IsRemovingRow() const { return m_flashTimer.IsRunning(); }
    // The Delete button follows the list's selection.
    void OnLvnItemchangedCertList();
    // The details window of the selected row's certificate, read again from its store; it
    // returns once the window closed.
    void ShowCertificateDetails();
    // The open details window, or null.
    wxDialog* DetailsDialog() const { return m_detailsDialog; }
    // Ctrl+F: the search field shows above the list and takes the focus.
    void ShowSearchBar();
    // Escape in the search field: the field is emptied and goes, the list has every row.
    void HideSearchBar();
    bool IsSearchShown() const { return m_bSearchShown; }
    wxTextCtrl& SearchField() { return *m_editSearch; }
    wxStaticText& SearchCount() { return *m_staticSearchCount; }
    // "12 of 20,144" while a filter is on, nothing otherwise.
    void UpdateSearchCount();

private:
    void OnInitDialog();
    void CreateControls();
    void InitControls();
    // Look and layout (HollinDlgLook.cpp).
    void BindLookEvents();
    void InitShadeButtons();
    void InitRowImages();
    void MakeLinkFonts();
    void InitLinks();
    void FitTextLines();
    // Layout as the window grows (HollinDlgLayout.cpp).
    enum Anchors : int {
        kAnchorRight = 1,  // keeps its distance to the right edge
        kAnchorBottom = 2, // keeps its distance to the bottom edge
        kGrowWidth = 4,    // takes the extra width
        kGrowHeight = 8,   // takes the extra height
    };
    struct AnchoredControl {
        wxWindow* window;
        wxRect start; // as laid out at the smallest size
        int anchors;
    };
    void MeasureBanner();
    void RecordStartLayout();
    [[nodiscard]] wxRect AnchoredRect(const AnchoredControl& control, const wxSize& client) const;
    void ResizeControls(const wxSize& client);
    void ResizeBanner(int width);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnActivate(wxActivateEvent& event);
#if !defined(__WXMSW__)
    void OnContextMenu(wxContextMenuEvent& event);
#endif
    void OnHyperLinkNotify(wxCommandEvent& event);
    void ShowAboutDialog();
#if defined(__WXMSW__)
    // Windows only (HollinDlgWindows.cpp): the system menu takes the About item, and the
    // static lines and links are erased with the shaded background under them.
    void AddAboutToSystemMenu();
    WXLRESULT MSWWindowProc(WXUINT message, WXWPARAM wParam, WXLPARAM lParam) override;
    WXHBRUSH MSWGetCustomBgBrush() override;
    struct ChildBackdrop;
    std::shared_ptr<ChildBackdrop> m_childBackdrop;
#endif
    // The keyboard (HollinDlgKeys.cpp).
    void BindKeyEvents();
    void OnCharHook(wxKeyEvent& event);
    void OnLvnKeydownCertList(wxListEvent& event);
    void HoldLostFocus();
    void OnCloseWindow(wxCloseEvent& event);
    void StopWorkers();
    // The update check (HollinDlgUpdate.cpp).
    void ScheduleUpdateCheck();
    void OnWindowPainted();
    void CheckUpdateThread();
    // Details and row tooltips (HollinDlgDetails.cpp).
    void BindDetailsEvents();
    void OnListContextMenu(wxContextMenuEvent& event);
    wxMenu* MakeSortMenu();
    void OnListMouseMove(wxMouseEvent& event);
    // Search (HollinDlgSearch.cpp).
    void CreateSearchBar();
    void BindSearchEvents();
    [[nodiscard]] wxRect PlaceSearchBar(const wxRect& list);
    void OnSearchText();
    // Deletion (HollinDlgDelete.cpp).
    void BindDeletionEvents();
    void BindReportEvents();
    void RemoveCertificateRow(int row);
    void FinishRowRemoval();
    RowIdentity ReadRowIdentity(int row) const;

    StoreServicesFactory m_storeServices;
    std::shared_ptr<MainThreadDispatch> m_dispatch;
    WorkerThread m_scanWorker;
    UpdateChecker m_updateChecker;
    std::shared_ptr<std::atomic<bool>> m_cancelUpdate = std::make_shared<std::atomic<bool>>(false);
    WorkerThread m_updateWorker;
    wxTimer m_updateStartTimer;

    wxFont m_fontLink;
    wxFont m_fontNewVersion;
    ShadedBackgroundCache m_background;
    CShadeButton* m_btnScan = nullptr;
    CEnhancedListCtrl* m_listCerts = nullptr;
    wxStaticText* m_staticUser = nullptr;
    CStaticHyperLink* m_linkHelp = nullptr;
    CStaticHyperLink* m_linkAbout = nullptr;
    CStaticHyperLink* m_linkNewVersion = nullptr;
    bool m_bLayoutReady = false;
    wxSize m_startClient;
    std::vector<AnchoredControl> m_anchored;
    bool m_bResizing = false;
    wxStaticBitmap* m_staticBanner = nullptr;
    wxImage m_bannerPicture; // unscaled, so that every relayout scales from the original
    unsigned m_nBannerWidth = 0;
    unsigned m_nBannerHeight = 0;
    CShadeButton* m_btnReport = nullptr;
    CStaticHyperLink* m_linkEnterprise = nullptr;
    wxStaticText* m_staticPlatform = nullptr;
    CShadeButton* m_btnDelete = nullptr;
    bool m_closing = false;
    wxDialog* m_detailsDialog = nullptr;
    wxTextCtrl* m_editSearch = nullptr;
    wxStaticText* m_staticSearchCount = nullptr;
    bool m_bSearchShown = false;
    // The row shown black on red before it goes, found again by store and fingerprint
    // when the flash ends, whatever moved meanwhile.
    wxTimer m_flashTimer;
    RowIdentity m_flashRow;
};

} // namespace brackenfold
