/*
 * Drives a real CHollinDlg over fake certificate stores and checks its first appearance, the rows
 * and colours a scan leaves, the message for an empty result and how quickly the window closes in
 * mid-scan. The fixture diverts message boxes into a vector, so no modal box can hold a test up.
 * Tests that scan call the button's handler directly and then pump events until the state they
 * need has arrived; reading the list earlier would race with the scan. The window is watched
 * through a weak reference, which turns null once wx has deleted it.
 */
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadeButton.h"
#include "fakes/FakeStoreServices.h"
#include "gui/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <atomic>
#include <thread>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::FakeStoreServices;
using test::MakeFakeCertificate;
using test::PumpUntil;

// Read once, so that every validity period in these tests is measured from the same instant.
const FileTime kNow = CurrentFileTime();
// 365 days in FileTime ticks. The LL suffix makes the whole product 64-bit: 31,536,000 seconds
// times the ticks per second would not fit in 32 bits.
const FileTime kYear = 365LL * 86400 * kTicksPerSecond;

// A store that hands out certificates slowly, to catch the window closing mid-scan.
class SlowStoreServices final : public StoreServices {
public:
    std::unique_ptr<CertStore> OpenSystemStore(std::string_view) override {
        struct Slow final : CertStore {
            // A million certificates at 200 microseconds or more each take at least 200 seconds,
            // so the scan cannot run out by itself while a test is watching. The count is also
            // passed into each certificate, which makes every one different from the last.
            int left = 1'000'000;
            bool EnumNext(StoreCertificate& out) override {
                std::this_thread::sleep_for(200us);
                out = MakeFakeCertificate("slow", "issuer", kNow - kYear, kNow + kYear, left);
                return --left > 0;
            }
            DeleteResult Delete(const StoreCertificate&) override { return DeleteResult::Refused; }
        };
        return std::make_unique<Slow>();
    }
};

struct RecordedBox {
    wxString text;
    long style = 0;
};

class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures the fixture, so it must not outlive it; TearDown takes it out
        // again. Its wxOK is the answer the window's code receives for every box.
        SetMessageBoxHandler(
            [this](wxWindow*, const wxString& text, const wxString& title, long style) {
                EXPECT_EQ(title, "Brackenfold");
                boxes.push_back({text, style});
                return wxOK;
            });
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        // Null when the test has already closed the window. Otherwise Destroy only queues a
        // top-level window for deletion, and the pump that follows gives wx the chance to carry it
        // out before the next test.
        if (dialog)
            dialog->Destroy();
        test::Pump(20ms);
    }

    CHollinDlg* Open(StoreServicesFactory factory) {
        dialog = new CHollinDlg(std::move(factory), UpdateChecker{});
        dialog->Show();
        PumpUntil([&] { return dialog->IsShownOnScreen(); }, 2s);
        return dialog;
    }

    static StoreServicesFactory
    Stores(std::map<std::string, std::vector<StoreCertificate>> stores) {
        // The map is captured by value because the factory is called after this function's
        // argument has gone. Each call fills a new fake from that copy, so one scan cannot alter
        // what another would see.
        return [stores] {
            auto services = std::make_unique<FakeStoreServices>();
            services->stores = stores;
            return services;
        };
    }

    // Asks for both signs: the worker has stopped and the window has given the button back. It
    // means the end of a scan only after one was started, as a fresh window has its button enabled
    // too.
    bool ScanFinished() { return !dialog->IsScanRunning() && dialog->ScanButton().IsEnabled(); }

    wxWeakRef<CHollinDlg> dialog;
    std::vector<RecordedBox> boxes;
};

TEST_F(MainDialogTest, StartsWithTheSpecifiedControls) {
    Open(Stores({}));
    EXPECT_TRUE(dialog->GetTitle().StartsWith("Brackenfold - "));
    EXPECT_TRUE(dialog->UserLine().GetLabel().StartsWith("Username: "));
    // Longer than the bare prefix, so some name must follow it.
    EXPECT_GT(dialog->UserLine().GetLabel().length(), wxString("Username: ").length());
    EXPECT_TRUE(dialog->PlatformLine().GetLabel().StartsWith("Platform: "));
    EXPECT_EQ(dialog->ScanButton().GetLabel(), "Scan Cert Store");
    EXPECT_EQ(dialog->ReportButton().GetLabel(), "Report...");
    EXPECT_EQ(dialog->DeleteButton().GetLabel(), "Delete");
    EXPECT_TRUE(dialog->ScanButton().IsEnabled());
    EXPECT_FALSE(dialog->ReportButton().IsEnabled());
    EXPECT_FALSE(dialog->DeleteButton().IsEnabled());
    auto& list = dialog->List();
    // Before any scan the list holds one blank row, unlike after an empty scan, which leaves none.
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, 0), "");
    const char* headings[] = {"Cert Store Name", "Cert Subject Name", "Cert Issuer Name",
                              "Issue Date", "Expiry Date"};
    for (int c = 0; c < 5; ++c) {
        wxListItem column;
        list.GetColumn(c, column);
        EXPECT_EQ(column.GetText(), headings[c]);
        EXPECT_GT(list.GetColumnWidth(c), 0);
    }
    // Columns past the five visible ones may exist but must have no width.
    for (int c = 5; c < list.GetColumnCount(); ++c)
        EXPECT_EQ(list.GetColumnWidth(c), 0) << c;
    // The banner spans the client width at the picture's aspect ratio (705 x 100).
    const wxSize banner = dialog->Banner().GetSize();
    EXPECT_EQ(banner.GetWidth(), dialog->GetClientSize().GetWidth());
    // Integer arithmetic rounds down: a width of 940 gives 94000 / 705 = 133. The tolerance of 1
    // lets the window round the other way.
    EXPECT_NEAR(banner.GetHeight(), banner.GetWidth() * 100 / 705, 1);
}

TEST_F(MainDialogTest, ScanFillsTheListInCatalogueOrderWithRedRowsOutsideValidity) {
    // Only Old CA is outside its validity, having run from three years ago to one year ago. The
    // stores are given with ROOT first, yet the rows of CA are expected on top.
    Open(Stores({
        {"ROOT", {MakeFakeCertificate("Root One", "Root One", kNow - kYear, kNow + kYear, 1)}},
        {"CA",
         {MakeFakeCertificate("Old CA", "Root One", kNow - 3 * kYear, kNow - kYear, 2),
          MakeFakeCertificate("New CA", "Root One", kNow - kYear, kNow + kYear, 3)}},
    }));
    dialog->OnBnClickedButtonScan();
    EXPECT_FALSE(dialog->ScanButton().IsEnabled()); // disabled before the worker runs
    ASSERT_TRUE(PumpUntil([&] { return ScanFinished(); }));

    auto& list = dialog->List();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 0), "CA Certificates");
    EXPECT_EQ(list.GetItemText(0, 1), "Old CA");
    EXPECT_EQ(list.GetItemText(1, 1), "New CA");
    EXPECT_EQ(list.GetItemText(2, 0), "Root Certificates");
    int text = 0, back = 0;
    list.Model().GetRowColors(0, &text, &back);
    // Colours are packed with red in the lowest byte, so 255 is pure red, and 16777215 (0xFFFFFF)
    // is white.
    EXPECT_EQ(text, 255);
    EXPECT_EQ(back, 16777215);
    list.Model().GetRowColors(1, &text, &back);
    EXPECT_EQ(text, 0);
    EXPECT_TRUE(dialog->ReportButton().IsEnabled());
    EXPECT_EQ(list.GetColumnWidth(1), 210);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainDialogTest, ScanWithoutCertificatesTellsTheUser) {
    Open(Stores({}));
    dialog->OnBnClickedButtonScan();
    ASSERT_TRUE(PumpUntil([&] { return ScanFinished(); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not find any SSL Certificate in your local System Store");
    // Tests the one bit, since the style may carry button flags as well.
    EXPECT_TRUE(boxes[0].style & wxICON_INFORMATION);
    EXPECT_EQ(dialog->List().GetItemCount(), 0);
    EXPECT_FALSE(dialog->ReportButton().IsEnabled());
}

TEST_F(MainDialogTest, ClosingDuringAScanEndsWithinASecond) {
    Open([] { return std::make_unique<SlowStoreServices>(); });
    dialog->OnBnClickedButtonScan();
    // The first row proves that the scan is under way, so the close below really interrupts it.
    ASSERT_TRUE(PumpUntil([&] { return dialog->List().GetItemCount() > 0; }));
    const auto start = std::chrono::steady_clock::now();
    dialog->Close();
    // Waits longer than the second allowed, so a close taking 1.5 seconds fails on its time, and
    // one that never ends fails here.
    ASSERT_TRUE(PumpUntil([&] { return !dialog; }, 2s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

} // namespace
} // namespace brackenfold
