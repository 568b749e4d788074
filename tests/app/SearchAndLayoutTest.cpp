/*
 * Works the window as a user does, with simulated keys and pointer moves, and checks the search
 * bar, the icon and tooltip of each validity state and the layout after resizing. Open fills one
 * store, shows the window and starts the scan with the Return key, so each test begins with a
 * finished list. Simulated input arrives through the event loop, so the helpers pump after sending
 * it and the tests wait for a result instead of reading it at once. Layout checks compare
 * rectangles noted before a change with those found after it.
 */
#include "app/HollinDlg.h"
#include "certstore/CertState.h"
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadeButton.h"
#include "controls/StaticHyperLink.h"
#include "fakes/FakeStoreServices.h"
#include "gui/Capture.h"
#include "gui/GuiTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <wx/imaglist.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::MakeFakeCertificate;
using test::PumpUntil;

// One fixed instant for every date, so that periods built by separate InDays calls agree exactly.
const FileTime kNow = CurrentFileTime();

// Takes its rectangle by value, so the caller's original stays usable for later comparisons.
wxRect Moved(wxRect rect, int dx, int dy) {
    rect.Offset(dx, dy);
    return rect;
}

// Negative days lie in the past: InDays(-10) is ten days before kNow.
FileTime InDays(int days) {
    return kNow + days * kTicksPerDay;
}

class SearchAndLayoutTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (dialog)
            dialog->Destroy();
        test::Pump(20ms);
    }

    // Meant to be called once in a test, since the wait at its end expects exactly one scan. The
    // certificates go into the store before the window exists, and the rows are expected in the
    // order given.
    void Open(std::vector<StoreCertificate> certificates) {
        stores->stores["MY"] = std::move(certificates);
        dialog = new CHollinDlg(
            [this] {
                // Counts the requests for store services, one for each scan. The counter is
                // atomic, so it holds whichever thread asks.
                ++scans;
                return std::make_unique<FakeStores>(stores);
            },
            UpdateChecker{});
        dialog->Move(0, 0);
        dialog->Show();
        ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }, 2s));
        test::Pump(100ms);
        Press(WXK_RETURN);
        ASSERT_TRUE(PumpUntil([&] {
            // The count is needed besides the other two signs: before Return has been handled no
            // scan is running and the button is enabled, so without it the wait would end at once.
            return scans == 1 && !dialog->IsScanRunning() && dialog->ScanButton().IsEnabled();
        }));
    }

    // Keys go to the window under the pointer when there is no window manager.
    void Press(int key, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator keyboard;
        const wxRect rect = dialog->GetScreenRect();
        keyboard.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
        test::Pump(50ms); // the pointer takes the keyboard's focus to the window first
        keyboard.Char(key, modifiers);
        test::Pump(100ms);
    }
    // Unlike Press, leaves the pointer where it is, so the text goes to the field that already has
    // the focus.
    void Type(const char* text) {
        wxUIActionSimulator keyboard;
        keyboard.Text(text);
        test::Pump(100ms);
    }

    // Reads the subjects from the rows on show, top to bottom, so a comparison covers both the
    // filter and the order.
    std::vector<std::string> ShownSubjects() const {
        std::vector<std::string> subjects;
        for (int i = 0; i < dialog->List().GetItemCount(); ++i)
            subjects.push_back(dialog->List().GetItemText(i, COL_SUBJECT).utf8_string());
        return subjects;
    }

    // The fake's services, one instance per scan as the window asks.
    struct FakeStores final : StoreServices {
        // The window owns a new wrapper for each scan, while all wrappers share the fixture's one
        // set of stores.
        explicit FakeStores(std::shared_ptr<test::FakeStoreServices> stores)
            : stores(std::move(stores)) {}
        std::unique_ptr<CertStore> OpenSystemStore(std::string_view name) override {
            return stores->OpenSystemStore(name);
        }
        std::shared_ptr<test::FakeStoreServices> stores;
    };

    std::shared_ptr<test::FakeStoreServices> stores = std::make_shared<test::FakeStoreServices>();
    wxWeakRef<CHollinDlg> dialog;
    std::atomic<int> scans = 0;
};

TEST_F(SearchAndLayoutTest, CtrlFFiltersAsTheUserTypesAndEscapeGivesEveryRowBack) {
    std::vector<StoreCertificate> certificates;
    int tag = 0;
    for (const char* subject : {"Alpha Root", "Beta Mail", "alpha MAIL", "Gamma", "Delta"})
        certificates.push_back(
            MakeFakeCertificate(subject, "Issuer", InDays(-10), InDays(400), ++tag));
    Open(std::move(certificates));
    // Noted before the search bar appears, to prove later that hiding it gives the list its exact
    // place back.
    const wxRect listAtStart = dialog->List().GetRect();

    Press('f', wxMOD_CONTROL);
    ASSERT_TRUE(dialog->IsSearchShown());
    EXPECT_EQ(wxWindow::FindFocus(), &dialog->SearchField());
    EXPECT_GT(dialog->List().GetRect().y, listAtStart.y); // the field sits above the list
    // Matching ignores case: alpha finds both Alpha Root and alpha MAIL, 2 of the 5 rows.
    Type("alpha");
    EXPECT_EQ(ShownSubjects(), (std::vector<std::string>{"Alpha Root", "alpha MAIL"}));
    EXPECT_EQ(dialog->SearchCount().GetLabel(), "2 of 5");
    // Adds to the text already there, making alpha mail. Alpha Root drops out, and Beta Mail does
    // not match because the whole phrase must occur.
    Type(" mail");
    EXPECT_EQ(ShownSubjects(), (std::vector<std::string>{"alpha MAIL"}));
    EXPECT_EQ(dialog->SearchCount().GetLabel(), "1 of 5");

    Press(WXK_ESCAPE);
    EXPECT_FALSE(dialog->IsSearchShown());
    EXPECT_EQ(dialog->List().GetItemCount(), 5);
    EXPECT_EQ(dialog->List().GetRect(), listAtStart);
    Press(WXK_ESCAPE); // the second one closes the window, as Escape always did
    EXPECT_TRUE(PumpUntil([&] { return !dialog; }, 2s));
}

TEST_F(SearchAndLayoutTest, EachStateHasItsOwnIconAndTooltip) {
    // Half a day off each whole day, so that the seconds the test takes change no word.
    const FileTime half = kTicksPerDay / 2;
    // With whole days, 400 days from kNow would be a moment less than 400 when the tooltip is
    // made, and could read as 399. At 400.5 it still counts as 400 whole days, and likewise 12.5
    // as 12, 14.5 as 14 and 3.5 as 3.
    Open({MakeFakeCertificate("Valid", "I", InDays(-10), InDays(400) + half, 1),
          MakeFakeCertificate("Soon", "I", InDays(-10), InDays(12) + half, 2),
          MakeFakeCertificate("Expired", "I", InDays(-400), InDays(-14) - half, 3),
          MakeFakeCertificate("Future", "I", InDays(3) + half, InDays(400), 4)});
    auto& list = dialog->List();
    const ListRowStore& rows = list.Model().Rows();
    // In the order of the certificates above. The number of each state doubles as the index of its
    // picture, so reordering the states without the pictures would show wrong icons.
    const CertState states[] = {CertState::Valid, CertState::ExpiringSoon, CertState::Expired,
                                CertState::NotYetValid};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(rows.GetItemImage(row), static_cast<int>(states[row])) << row;

    // Four different pictures in the list's images, in the order of the states.
    const wxImageList* images = list.GetImageList(wxIMAGE_LIST_SMALL);
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->GetImageCount(), 4);
    // Compares each of the six pairs once.
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            const wxImage first = images->GetBitmap(a).ConvertToImage();
            const wxImage second = images->GetBitmap(b).ConvertToImage();
            // Three bytes a pixel, red, green and blue. One length serves both pictures because
            // all images in a list have the same size.
            EXPECT_NE(0, std::memcmp(first.GetData(), second.GetData(),
                                     static_cast<std::size_t>(first.GetWidth()) *
                                         static_cast<std::size_t>(first.GetHeight()) * 3))
                << a << " and " << b;
        }
    }

    // The certificate that expires soon is still worded as valid; only its icon sets it apart.
    const char* tips[] = {"valid, expires in 400 days", "valid, expires in 12 days",
                          "expired 14 days ago", "not yet valid, starts in 3 days"};
    // The list is made of a header and a separate child window that paints the rows. The tooltip
    // belongs to that child, so it is found by leaving out the header.
    wxWindow* rowsWindow = nullptr;
    for (wxWindow* child : list.GetChildren()) {
        if (child != list.GetHeaderWindow())
            rowsWindow = child;
    }
    ASSERT_NE(rowsWindow, nullptr);
    for (int row = 0; row < 4; ++row) {
        wxRect rect;
        ASSERT_TRUE(list.GetItemRect(row, rect));
        wxUIActionSimulator mouse;
        // Aims at the middle of the row's height, 60 pixels in from its left edge. The simulator
        // wants screen coordinates, while the rectangle is relative to the list.
        mouse.MouseMove(list.ClientToScreen(rect.GetPosition() + wxPoint(60, rect.height / 2)));
        // The text follows the pointer only after the move has been handled, so it is waited for,
        // row by row.
        EXPECT_TRUE(PumpUntil([&] { return rowsWindow->GetToolTipText() == tips[row]; }, 2s))
            << tips[row] << ", not " << rowsWindow->GetToolTipText();
    }
}

TEST_F(SearchAndLayoutTest, AGrownWindowGivesTheListTheRoomAndKeepsTheRestByItsEdge) {
    Open({MakeFakeCertificate("Only", "I", InDays(-10), InDays(400))});
    const wxSize start = dialog->GetClientSize();
    const wxRect list = dialog->List().GetRect();
    const wxRect scan = dialog->ScanButton().GetRect();
    const wxRect report = dialog->ReportButton().GetRect();
    const wxRect remove = dialog->DeleteButton().GetRect();
    const wxRect enterprise = dialog->EnterpriseLink().GetRect();
    const wxRect about = dialog->AboutLink().GetRect();
    const wxRect user = dialog->UserLine().GetRect();
    const wxSize banner = dialog->Banner().GetSize();

    // Two different amounts, so that a control shifted along the wrong axis does not pass.
    const int dx = 300;
    const int dy = 200;
    dialog->SetClientSize(start + wxSize(dx, dy));
    // The new layout may come only with later events. The list's width is the sign that it has
    // been applied, and everything after it is compared straight away.
    ASSERT_TRUE(PumpUntil([&] { return dialog->List().GetRect().width == list.width + dx; }, 2s));
    EXPECT_EQ(dialog->List().GetRect(), wxRect(list.x, list.y, list.width + dx, list.height + dy));
    // The scan button and the about link keep to the right edge, the report and delete buttons to
    // the bottom right corner, and the enterprise link to the bottom. The list alone grows in both
    // directions.
    EXPECT_EQ(dialog->ScanButton().GetRect(), Moved(scan, dx, 0));
    EXPECT_EQ(dialog->ReportButton().GetRect(), Moved(report, dx, dy));
    EXPECT_EQ(dialog->DeleteButton().GetRect(), Moved(remove, dx, dy));
    EXPECT_EQ(dialog->EnterpriseLink().GetRect(), Moved(enterprise, 0, dy));
    EXPECT_EQ(dialog->AboutLink().GetRect(), Moved(about, dx, 0));
    EXPECT_EQ(dialog->UserLine().GetRect().GetPosition(), user.GetPosition());
    // Growing the window widens the banner but keeps its height, so the picture's proportions hold
    // only at the starting size.
    EXPECT_EQ(dialog->Banner().GetSize(), wxSize(banner.x + dx, banner.y));

    // The banner is painted across the whole width, not left blank where it grew.
    dialog->ShowSearchBar();
    // Sets the text without the keyboard; the count below shows that the filter runs all the same.
    dialog->SearchField().SetValue("only");
    test::Pump(100ms);
    EXPECT_EQ(dialog->SearchCount().GetLabel(), "1 of 1");
    const wxImage shown = test::CaptureClient(*dialog);
    // Saving needs a PNG handler, which is added only if none is registered yet. wxImage takes
    // ownership of it.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    shown.SaveFile(wxString(BRACKENFOLD_TEST_OUTPUT_DIR) + "/grown-window.png", wxBITMAP_TYPE_PNG);
    // Looks at the strip gained on the right, over the upper half of the banner. At a height of
    // 100 that is 300 x 50 = 15000 pixels, of which more than 7500, half, must differ clearly from
    // white.
    EXPECT_GT(test::PixelsUnlike(shown, wxRect(start.x, 0, dx, banner.y / 2),
                                 wxColour(255, 255, 255), 30),
              dx * banner.y / 4);

    // Never smaller than it started, and back at its start every control is where it was.
    dialog->SetClientSize(start - wxSize(100, 100));
    test::Pump(200ms);
    // The size asked for was 100 pixels less each way, so reaching the starting size shows that
    // the minimum held.
    EXPECT_GE(dialog->GetClientSize().x, start.x);
    EXPECT_GE(dialog->GetClientSize().y, start.y);
    // Has to go first: the search bar pushes the list down, so the list could not match its first
    // rectangle while the bar is shown.
    dialog->HideSearchBar();
    dialog->SetClientSize(start);
    ASSERT_TRUE(PumpUntil([&] { return dialog->List().GetRect() == list; }, 2s));
    EXPECT_EQ(dialog->ReportButton().GetRect(), report);
    EXPECT_EQ(dialog->Banner().GetSize(), banner);
}

} // namespace
} // namespace brackenfold
