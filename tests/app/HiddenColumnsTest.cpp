/*
 * Scans four fake certificates into a real main window, captures the list's pixels and requires
 * the area right of the last visible column to be blank in each row. The fake services feed the
 * scan, the scan fills the list, and the picture is taken only after a forced repaint has been
 * pumped through. Each row's own ground colour is the reference, so the check depends on no fixed
 * theme colour.
 */
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadeButton.h"
#include "fakes/FakeStoreServices.h"
#include "gui/Capture.h"
#include "gui/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/weakref.h>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::MakeFakeCertificate;
using test::PumpUntil;

const FileTime kNow = CurrentFileTime();
const FileTime kYear = 365LL * 86400 * kTicksPerSecond;

TEST(HiddenColumnsTest, NothingOfThemShowsPastTheLastVisibleColumn) {
    SetMessageBoxHandler([](wxWindow*, const wxString&, const wxString&, long) { return wxOK; });
    // Valid and expired rows, whose hidden colour and fingerprint cells start with
    // different characters.
    std::map<std::string, std::vector<StoreCertificate>> stores;
    for (int tag : {0x00, 0x1f, 0xab, 0xff}) {
        // Only tag 0x00 is even, so one row stays valid for another year and the other three
        // expired a year ago.
        const FileTime end = tag % 2 == 0 ? kNow + kYear : kNow - kYear;
        stores["MY"].push_back(MakeFakeCertificate("Subject " + std::to_string(tag), "Issuer",
                                                   kNow - 2 * kYear, end, tag));
    }
    wxWeakRef<CHollinDlg> dialog = new CHollinDlg(
        [stores] {
            auto services = std::make_unique<test::FakeStoreServices>();
            services->stores = stores;
            return services;
        },
        UpdateChecker{});
    dialog->Show();
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }, 2s));
    dialog->OnBnClickedButtonScan();
    ASSERT_TRUE(
        PumpUntil([&] { return !dialog->IsScanRunning() && dialog->ScanButton().IsEnabled(); }));
    CEnhancedListCtrl& list = dialog->List();
    ASSERT_EQ(list.GetItemCount(), 4);
    list.Refresh();
    list.Update();
    test::Pump(200ms);

    const wxImage shot = test::CaptureClient(list);
    int edge = 0;
    for (int c = 0; c < kVisibleCertColumns; ++c)
        edge += list.GetColumnWidth(c);
    ASSERT_LT(edge, shot.GetWidth());
    for (int row = 0; row < list.GetItemCount(); ++row) {
        wxRect rect;
        ASSERT_TRUE(list.GetItemRect(row, rect));
        // The row's ground, in the margin the last visible column keeps clear at its end.
        const wxPoint clear(edge - 7, rect.GetTop() + 1);
        const wxColour ground(shot.GetRed(clear.x, clear.y), shot.GetGreen(clear.x, clear.y),
                              shot.GetBlue(clear.x, clear.y));
        // The area starts one pixel right of the sampled ground and runs to the picture's edge:
        // with edge 600 in a shot 700 wide it covers x 594 to 699, which is 106 pixels.
        const wxRect past(edge - 6, rect.GetTop(), shot.GetWidth() - edge + 6, rect.GetHeight());
        EXPECT_EQ(test::PixelsUnlike(shot, past, ground, 30), 0) << "row " << row;
    }
    SetMessageBoxHandler(nullptr);
    dialog->Destroy();
    test::Pump(20ms);
}

} // namespace
} // namespace brackenfold
