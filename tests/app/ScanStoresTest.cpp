#include "app/HollinDlg.h"
#include "certstore/posix/PosixStoreServices.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadeButton.h"
#include "gui/GuiTest.h"
#include "util/TempDir.h"
#include "util/TestCerts.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;

// The window over real store directories, read by the POSIX backend.
TEST(ScanStores, RowsAppearInCatalogueAndFileOrderWithExpiredRowsRed) {
    test::TempDir home;
    const auto stores = home / "brackenfold" / "stores";
    test::CertSpec expired = test::CertNamed("Expired Intermediate");
    expired.notAfter = {2021, 6, 30};
    test::WriteFile(stores / "CA" / "bundle.pem",
                    test::MakeCertPem(test::CertNamed("Current Intermediate")) +
                        "junk between blocks\n" + test::MakeCertPem(expired));
    test::WriteFile(stores / "ROOT" / "root.der", test::MakeCertDer(test::CertNamed("My Root")));
    test::WriteFile(stores / "MY" / "notes.txt", "not a certificate");

    PosixStoreConfig config;
    config.storesRoot = stores;
    config.anchorFile = home / "no-anchors.pem";
    config.anchorDir = home / "no-anchors";
    wxWeakRef<CHollinDlg> dialog = new CHollinDlg(
        [config] { return std::make_unique<PosixStoreServices>(config); }, UpdateChecker{});
    dialog->Show();
    dialog->OnBnClickedButtonScan();
    ASSERT_TRUE(test::PumpUntil(
        [&] { return !dialog->IsScanRunning() && dialog->ScanButton().IsEnabled(); }));

    auto& list = dialog->List();
    ASSERT_EQ(list.GetItemCount(), 3);
    const char* expected[][3] = {{"CA Certificates", "Current Intermediate", "01/14/2030"},
                                 {"CA Certificates", "Expired Intermediate", "06/30/2021"},
                                 {"Root Certificates", "My Root", "01/14/2030"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list.GetItemText(row, 0), expected[row][0]);
        EXPECT_EQ(list.GetItemText(row, 1), expected[row][1]);
        EXPECT_EQ(list.GetItemText(row, 3), "01/15/2020");
        EXPECT_EQ(list.GetItemText(row, 4), expected[row][2]);
        int text = 0, back = 0;
        list.Model().GetRowColors(row, &text, &back);
        EXPECT_EQ(text, row == 1 ? 255 : 0) << row;
        EXPECT_EQ(back, 16777215);
    }
    EXPECT_TRUE(dialog->ReportButton().IsEnabled());
    dialog->Destroy();
    test::Pump(20ms);
}

} // namespace
} // namespace brackenfold
