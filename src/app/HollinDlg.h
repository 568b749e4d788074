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
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/timer.h>

class wxListEvent;
class wxStaticBitmap;
class wxStaticText;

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
    void MeasureBanner();
    void ResizeControls(int width);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnHyperLinkNotify(wxCommandEvent& event);
    void ShowAboutDialog();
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
    // The row shown black on red before it goes, found again by store and fingerprint
    // when the flash ends, whatever moved meanwhile.
    wxTimer m_flashTimer;
    RowIdentity m_flashRow;
};

} // namespace brackenfold
