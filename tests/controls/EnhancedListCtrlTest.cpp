/*
 * Drives a real list control in a shown frame, by calls and by simulated mouse input, and checks
 * its cells, selection, column widths and pixels. Each test starts from the five rows of kCerts,
 * which SetUp puts into the model and then makes known to the control with RowsAppended. Header
 * clicks go through the window system, so ClickHeader waits until the frame has counted the click
 * before a test reads the result. An item's index and its row in the model can differ once a
 * filter hides rows, so the filter test looks its rows up by subject.
 */
#include "controls/EnhancedListCtrl.h"
#include "certstore/CertificateRow.h"
#include "gui/GuiTest.h"
#include "util/SortState.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/imagpng.h>
#include <wx/renderer.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::Pump;
using test::PumpUntil;

constexpr int kHeaderHeight = 28;
constexpr int kIconSize = 24;
const wxColour kIconColour(0, 0, 255);

struct Cert {
    const char* store;
    const char* subject;
    const char* issued;
    bool expired;
};

// Capitals are mixed so that a sort by character codes would fail the order checks, and the dates
// so that sorting them as text would. The first test also counts on "delta root" standing at index
// 2 after set-up.
const Cert kCerts[] = {
    {"Root Certificates", "beta root", "03/01/2021", false},
    {"CA Certificates", "Alpha CA", "12/31/2019", true},
    {"Root Certificates", "delta root", "01/15/2020", false},
    {"CA Certificates", "gamma CA", "02/01/2020", true},
    {"Private Certificates", "Epsilon", "07/04/2018", false},
};

// A list set up as the main window sets up its own.
class EnhancedListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetSortState();
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(760, 420));
        list =
            new CEnhancedListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(740, 400), kHeaderHeight);
        const char* headings[] = {"Cert Store Name", "Cert Subject Name", "Cert Issuer Name",
                                  "Issue Date", "Expiry Date"};
        // The widths add up to 680 and fit the 740 wide list, so each visible header can be
        // clicked without scrolling. The drag test repeats this sum.
        const int widths[] = {130, 210, 180, 80, 80};
        for (int c = 0; c < kVisibleCertColumns; ++c)
            list->InsertListColumn(c, headings[c], widths[c]);
        // The colour columns are placed behind the columns that exist at this moment, so the
        // visible ones must be inserted first.
        list->EnableColorColumns();
        list->InsertListColumn(COL_FINGERPRINT, kFingerprintHeading, 0);
        list->LockHiddenColumn(COL_FINGERPRINT);
        for (int c = 0; c < kVisibleCertColumns; ++c)
            list->SetColumnType(c, c < COL_ISSUE_DATE ? SORT_TEXT : SORT_DATE);
        list->SetSortArrow(0, true);
        list->SetHeaderFont(wxFont(wxFontInfo(wxSize(0, 12)).Family(wxFONTFAMILY_SWISS)));
        // AssignImageList hands the image list over to the control, which deletes it; SetImageList
        // would leave that to the caller.
        list->AssignImageList(MakeImageList(), wxIMAGE_LIST_SMALL);
        for (const auto& cert : kCerts)
            Add(cert);
        list->RowsAppended();
        // The control handles header clicks itself, so the frame counts one only if the control
        // lets the event travel on to its parent.
        frame->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent&) { ++clicksSeenByParent; });
        frame->Show();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test clicks
        // at a window that never appeared.
        ASSERT_TRUE(PumpUntil([this] { return frame->IsShownOnScreen(); }, 2s));
        Pump(200ms);
    }

    void TearDown() override {
        // Destroy only marks a top-level window for deletion. The pumping after it lets the
        // deletion happen before the next test opens its own frame at the same place.
        frame->Destroy();
        Pump(20ms);
    }

    static wxImageList* MakeImageList() {
        wxBitmap icon(kIconSize, kIconSize);
        {
            // The inner block ends the DC's life before the icon is used, because a bitmap still
            // selected into a DC must not be used elsewhere.
            wxMemoryDC dc(icon);
            dc.SetBackground(wxBrush(kIconColour));
            dc.Clear();
        }
        auto* images = new wxImageList(kIconSize, kIconSize, false);
        images->Add(icon);
        return images;
    }

    // Changes the model only; the caller has to follow with RowsAppended before it looks at the
    // widget. The red text of an expired certificate is what the screenshot test later looks for.
    void Add(const Cert& cert) {
        CertificateRow row;
        row.storeName = cert.store;
        row.subject = cert.subject;
        row.issuer = "Issuer";
        row.issueDate = cert.issued;
        row.expiryDate = "01/01/2030";
        row.textColor = cert.expired ? kColorRed : kColorBlack;
        AddCertificateToList(list->Model(), row);
    }

    // Clicks the middle of a column's header with the mouse, as a user does.
    void ClickHeader(int column) {
        // Adds the widths of the columns to the left and half of the column's own: for the second
        // column 130 + 210 / 2 = 235. This holds while the list is not scrolled sideways.
        int x = 0;
        for (int c = 0; c < column; ++c)
            x += list->GetColumnWidth(c);
        x += list->GetColumnWidth(column) / 2;
        // Taken before the click, so that the wait below ends on this click and not on an earlier
        // one.
        const int before = clicksSeenByParent;
        wxUIActionSimulator mouse;
        mouse.MouseMove(list->GetHeaderWindow()->ClientToScreen(wxPoint(x, kHeaderHeight / 2)));
        Pump(50ms);
        mouse.MouseClick();
        ASSERT_TRUE(PumpUntil([&] { return clicksSeenByParent > before; }, 2s));
    }

    // Reads the widget's items, so under a filter it gives the shown rows alone, in the order on
    // screen.
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> cells;
        for (int i = 0; i < list->GetItemCount(); ++i)
            cells.push_back(list->GetItemText(i, column).utf8_string());
        return cells;
    }

    // The list's client area as it is on screen.
    wxImage Screenshot() const {
        const wxSize size = list->GetClientSize();
        wxBitmap shot(size);
        wxMemoryDC memory(shot);
        wxScreenDC screen;
        memory.Blit(0, 0, size.x, size.y, &screen, list->ClientToScreen(wxPoint(0, 0)).x,
                    list->ClientToScreen(wxPoint(0, 0)).y);
        // The bitmap has to leave the DC before it is converted to an image.
        memory.SelectObject(wxNullBitmap);
        return shot.ConvertToImage();
    }

    static int CountPixels(const wxImage& image, const wxRect& rect,
                           bool (*match)(unsigned char r, unsigned char g, unsigned char b)) {
        int count = 0;
        // Pixels may be read only inside the image, and a row's rectangle can reach past it.
        // GetBottom and GetRight are the last pixels inside, hence the "<=" in both loops; without
        // any overlap the count is 0.
        const wxRect area = rect.Intersect(wxRect(image.GetSize()));
        for (int y = area.GetTop(); y <= area.GetBottom(); ++y) {
            for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
                if (match(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)))
                    ++count;
            }
        }
        return count;
    }

    wxFrame* frame = nullptr;
    CEnhancedListCtrl* list = nullptr;
    int clicksSeenByParent = 0;
    using Texts = std::vector<std::string>;
};

TEST_F(EnhancedListCtrlTest, HeaderClickSortsMovesTheArrowAndKeepsTheSelectedRow) {
    EXPECT_EQ(list->GetSortIndicator(), 0);
    EXPECT_TRUE(list->IsAscendingSortIndicator());
    list->SelectRow(2, true); // "delta root"

    // The direction flips with each click, even on another column: from ascending at the start to
    // descending here, then back to ascending for the issue date.
    ClickHeader(COL_SUBJECT);
    EXPECT_EQ(Column(COL_SUBJECT),
              (Texts{"gamma CA", "Epsilon", "delta root", "beta root", "Alpha CA"}));
    EXPECT_EQ(list->GetSortIndicator(), COL_SUBJECT);
    EXPECT_FALSE(list->IsAscendingSortIndicator());
    EXPECT_EQ(list->GetFirstSelectedRow(), 2);
    EXPECT_EQ(list->GetSelectedItemCount(), 1);

    ClickHeader(COL_ISSUE_DATE);
    EXPECT_EQ(Column(COL_ISSUE_DATE),
              (Texts{"07/04/2018", "12/31/2019", "01/15/2020", "02/01/2020", "03/01/2021"}));
    EXPECT_EQ(list->GetSortIndicator(), COL_ISSUE_DATE);
    EXPECT_TRUE(list->IsAscendingSortIndicator());
    ASSERT_EQ(list->GetFirstSelectedRow(), 2);
    // "delta root" is third in the starting order and in both sorted orders, so the index alone
    // would not show that the selection followed its row.
    EXPECT_EQ(list->GetItemText(2, COL_SUBJECT), "delta root");
    // After a sort each row's item data is its own index again.
    for (int i = 0; i < list->GetItemCount(); ++i)
        EXPECT_EQ(list->Model().Rows().GetItemData(i), i);

    // A row appended after the sort goes to its sorted place, and the selection stays on
    // its row.
    Add({"CA Certificates", "zeta", "01/01/2000", false});
    list->RowsAppended();
    EXPECT_EQ(list->GetItemCount(), 6);
    // Its date, 01/01/2000, is the oldest, so in ascending order it goes first and pushes "delta
    // root" from 2 to 3.
    EXPECT_EQ(list->GetItemText(0, COL_SUBJECT), "zeta");
    ASSERT_EQ(list->GetFirstSelectedRow(), 3);
    EXPECT_EQ(list->GetItemText(3, COL_SUBJECT), "delta root");
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
}

// The widget's items are the shown rows; the calls that take or give a row speak the
// model's rows, whatever the filter hides.
TEST_F(EnhancedListCtrlTest, FilterSetsTheItemsAndTheSelectedRowStaysWhileShown) {
    // Searches the model, so it finds hidden rows too. Sorting and deleting renumber the rows,
    // which is why the tests call it anew for each use instead of keeping a number.
    const auto rowOf = [this](const std::string& subject) {
        for (int row = 0; row < list->Model().Rows().GetItemCount(); ++row) {
            if (list->Model().Rows().GetItemText(row, COL_SUBJECT) == subject)
                return row;
        }
        return -1;
    };
    const auto selected = [this] {
        const int row = list->GetFirstSelectedRow();
        return row < 0 ? std::string()
                       : std::string(list->Model().Rows().GetItemText(row, COL_SUBJECT));
    };
    list->SelectRow(rowOf("delta root"), true);
    int deselections = 0;
    frame->Bind(wxEVT_LIST_ITEM_DESELECTED, [&](wxListEvent&) { ++deselections; });

    // Capitals find "beta root" and "delta root": the filter ignores case.
    list->SetFilter("ROOT");
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->ShownRowCount(), 2);
    EXPECT_EQ(Column(COL_SUBJECT), (Texts{"beta root", "delta root"}));
    EXPECT_EQ(selected(), "delta root");
    EXPECT_EQ(list->GetSelectedItemCount(), 1);

    ClickHeader(COL_SUBJECT); // descending
    EXPECT_EQ(Column(COL_SUBJECT), (Texts{"delta root", "beta root"}));
    EXPECT_EQ(selected(), "delta root");
    // Here item and row differ: "beta root" is the second item shown, but fourth in the descending
    // order of all rows.
    list->SetRowColors(rowOf("beta root"), kColorRed, kColorWhite);
    int text = 0, back = 0;
    list->GetRowColors(rowOf("beta root"), &text, &back);
    EXPECT_EQ(text, static_cast<int>(kColorRed));

    EXPECT_TRUE(list->DeleteRow(rowOf("beta root")));
    EXPECT_EQ(Column(COL_SUBJECT), (Texts{"delta root"}));
    EXPECT_EQ(selected(), "delta root");

    // Earlier steps may have raised the event as well; only the one caused by hiding the selected
    // row is to be counted.
    deselections = 0;
    list->SetFilter("gamma"); // hides the selected row, and tells the window so
    EXPECT_EQ(Column(COL_SUBJECT), (Texts{"gamma CA"}));
    EXPECT_EQ(list->GetFirstSelectedRow(), -1);
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
    EXPECT_EQ(deselections, 1);
    list->SelectRow(rowOf("delta root"), true); // hidden: nothing to select
    EXPECT_EQ(list->GetSelectedItemCount(), 0);

    // All rows but the deleted one return, in the descending order chosen while the filter was on.
    list->SetFilter("");
    EXPECT_EQ(Column(COL_SUBJECT), (Texts{"gamma CA", "Epsilon", "delta root", "Alpha CA"}));
}

TEST_F(EnhancedListCtrlTest, HiddenColumnsStayZeroWide) {
    for (int c : {COL_BACK_COLOR, COL_TEXT_COLOR, COL_FINGERPRINT}) {
        EXPECT_FALSE(list->SetColumnWidth(c, 120)) << c;
        // A new list event starts out as allowed, so IsAllowed can turn false only by the
        // control's veto.
        wxListEvent drag(wxEVT_LIST_COL_BEGIN_DRAG, list->GetId());
        drag.SetEventObject(list);
        drag.m_col = c;
        list->GetEventHandler()->ProcessEvent(drag);
        EXPECT_FALSE(drag.IsAllowed()) << c;
    }
    // The hidden dividers lie on the last visible one; a drag there widens that column only.
    const int border = 130 + 210 + 180 + 80 + 80;
    const wxPoint at = list->GetHeaderWindow()->ClientToScreen(wxPoint(border, kHeaderHeight / 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    Pump(50ms);
    // Pumping between the steps lets the header handle the press and each move before the next one
    // arrives.
    mouse.MouseDown();
    Pump(50ms);
    mouse.MouseMove(at + wxPoint(30, 0));
    Pump(50ms);
    mouse.MouseMove(at + wxPoint(60, 0));
    Pump(50ms);
    mouse.MouseUp();
    ASSERT_TRUE(PumpUntil([&] { return list->GetColumnWidth(COL_EXPIRY_DATE) != 80; }, 2s));
    // The column starts at 80 and the divider moves by 60, which makes 140; a few pixels either
    // way are accepted.
    EXPECT_NEAR(list->GetColumnWidth(COL_EXPIRY_DATE), 140, 3);
    for (int c : {COL_BACK_COLOR, COL_TEXT_COLOR, COL_FINGERPRINT})
        EXPECT_EQ(list->GetColumnWidth(c), 0) << c;
    EXPECT_TRUE(list->SetColumnWidth(COL_SUBJECT, 250));
    EXPECT_EQ(list->GetColumnWidth(COL_SUBJECT), 250);
}

TEST_F(EnhancedListCtrlTest, TallHeaderIconsAndRedRowsOnScreen) {
    ASSERT_NE(list->GetHeaderWindow(), nullptr);
    EXPECT_EQ(list->GetHeaderWindow()->GetSize().GetHeight(), kHeaderHeight);
    // The header's height is given only while the list is created.
    EXPECT_EQ(&wxRendererNative::Get(), &wxRendererNative::GetDefault());
    wxRect first;
    ASSERT_TRUE(list->GetItemRect(0, first));
    // Item rectangles are measured from the top of the list with its header included.
    EXPECT_GE(first.GetTop(), kHeaderHeight);
    EXPECT_GE(first.GetHeight(), kIconSize); // the small image list sets the row height

    ClickHeader(COL_SUBJECT); // the arrow moves to the subject column
    list->Update();
    Pump(200ms);
    const wxImage shot = Screenshot();
    ASSERT_TRUE(shot.IsOk());
    // Handlers are global and outlive the test, so a second PNG handler must not be added.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    const wxString path = wxString(BRACKENFOLD_TEST_OUTPUT_DIR) + "/list_red_rows.png";
    // Saved before the pixel checks, so the picture is there to look at when one of them fails.
    EXPECT_TRUE(shot.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;

    // White has too much green and blue to count as red, and black text too little red. The lambda
    // captures nothing, as CountPixels takes a plain function pointer.
    const auto red = [](unsigned char r, unsigned char g, unsigned char b) {
        return r > 150 && g < 90 && b < 90;
    };
    const auto blue = [](unsigned char r, unsigned char g, unsigned char b) {
        return r < 60 && g < 60 && b > 200;
    };
    // No filter is set in this test, so the item index can also serve as the model's row for
    // GetRowColors.
    for (int row = 0; row < list->GetItemCount(); ++row) {
        wxRect rect;
        ASSERT_TRUE(list->GetItemRect(row, rect));
        int text = 0, back = 0;
        list->GetRowColors(row, &text, &back);
        const int redPixels = CountPixels(shot, rect, red);
        if (text == 255)
            EXPECT_GT(redPixels, 20) << "row " << row;
        else
            EXPECT_EQ(redPixels, 0) << "row " << row;
        // The icon has 24 * 24 = 576 blue pixels and lies within the first 40 columns of the row,
        // so a limit of 100 still holds when part of it is covered or blended.
        EXPECT_GT(
            CountPixels(shot, wxRect(rect.GetLeft(), rect.GetTop(), 40, rect.GetHeight()), blue),
            100)
            << "row " << row << " shows its icon";
    }
}

} // namespace
} // namespace brackenfold
