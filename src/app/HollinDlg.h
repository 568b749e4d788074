#pragma once

#include "certstore/CertDeletion.h"
#include "certstore/StoreServices.h"
#include "dispatch/MainThreadDispatch.h"
#include "dispatch/WorkerThread.h"

#include <functional>
#include <memory>
#include <wx/dialog.h>
#include <wx/timer.h>

class wxButton;
class wxStaticBitmap;
class wxStaticText;

namespace brackenfold {

class CEnhancedListCtrl;

// Makes the store services a scan or a deletion works with; each call gives a fresh,
// independent instance so a worker owns its own.
using StoreServicesFactory = std::function<std::unique_ptr<StoreServices>()>;

// The main window.
class CHollinDlg : public wxDialog {
public:
    explicit CHollinDlg(StoreServicesFactory storeServices);
    ~CHollinDlg() override;

    // Window operations, used by the scan worker through the dispatch and by tests.
    CEnhancedListCtrl& List() { return *m_listCerts; }
    wxButton& ScanButton() { return *m_btnScan; }
    wxButton& ReportButton() { return *m_btnReport; }
    wxButton& DeleteButton() { return *m_btnDelete; }
    wxStaticText& UserLine() { return *m_staticUser; }
    wxStaticText& PlatformLine() { return *m_staticPlatform; }
    wxStaticBitmap& Banner() { return *m_staticBanner; }
    bool IsScanRunning() const { return m_scanWorker.Running() && !m_scanWorker.Finished(); }

    void OnBnClickedButtonScan();
    void OnBnClickedButtonDelete();
    bool IsRemovingRow() const { return m_flashTimer.IsRunning(); }
    // The Delete button follows the list's selection.
    void OnLvnItemchangedCertList();

private:
    void OnInitDialog();
    void CreateControls();
    void InitControls();
    void ScaleBanner();
    void OnCharHook(wxKeyEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void StopWorkers();
    // Deletion (HollinDlgDelete.cpp).
    void BindDeletionEvents();
    void RemoveCertificateRow(int row);
    void FinishRowRemoval();
    RowIdentity ReadRowIdentity(int row) const;

    StoreServicesFactory m_storeServices;
    std::shared_ptr<MainThreadDispatch> m_dispatch;
    WorkerThread m_scanWorker;

    wxButton* m_btnScan = nullptr;
    CEnhancedListCtrl* m_listCerts = nullptr;
    wxStaticText* m_staticUser = nullptr;
    wxStaticText* m_linkHelp = nullptr;
    wxStaticText* m_linkAbout = nullptr;
    wxStaticText* m_linkNewVersion = nullptr;
    bool m_bLayoutReady = false;
    bool m_bResizing = false;
    wxStaticBitmap* m_staticBanner = nullptr;
    unsigned m_nBannerWidth = 0;
    unsigned m_nBannerHeight = 0;
    wxButton* m_btnReport = nullptr;
    wxStaticText* m_linkEnterprise = nullptr;
    wxStaticText* m_staticPlatform = nullptr;
    wxButton* m_btnDelete = nullptr;
    bool m_closing = false;
    // The row shown black on red before it goes, found again by store and fingerprint
    // when the flash ends, whatever moved meanwhile.
    wxTimer m_flashTimer;
    RowIdentity m_flashRow;
};

} // namespace brackenfold
