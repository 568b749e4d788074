// Rows a scan streams into the list: the first page shows at once, later rows within the
// interval without further calls, and at once when the scan ends or a header is clicked.
#include "app/CertificateListColumns.h"
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListCtrl.h"
#include "gui/GuiTest.h"
#include "util/SortState.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <algorithm>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;

constexpr int kPageRows = 5;
constexpr int kStreamedRows = 2000;
constexpr int kBatch = 250;
constexpr int kHeaderHeight = 28;

class StreamedRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetSortState();
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(760, 420));
        list =
            new CEnhancedListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(740, 400), kHeaderHeight);
        SetUpCertificateColumns(*list);
        frame->Show();
        ASSERT_TRUE(test::PumpUntil([this] { return frame->IsShownOnScreen(); }, 2s));
    }

    void TearDown() override {
        frame->Destroy();
        test::Pump(20ms);
    }

    void Stream(int count, const std::string& subject = "Row") {
        for (int i = 0; i < count; ++i) {
            CertificateRow row;
            row.storeName = "CA Certificates";
            row.subject = subject + " " + std::to_string(list->Model().Rows().GetItemCount());
            row.issueDate = "01/15/2020";
            row.expiryDate = "01/14/2030";
            AddCertificateToList(list->Model(), row);
            if ((i + 1) % kBatch == 0 || i + 1 == count)
                list->RowsStreamed();
        }
    }

    int ModelRows() const { return list->Model().Rows().GetItemCount(); }

    // A click on the subject header as it reaches the list.
    void ClickSubject() {
        wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
        click.SetEventObject(list);
        click.m_col = COL_SUBJECT;
        list->GetEventHandler()->ProcessEvent(click);
    }

    wxFrame* frame = nullptr;
    CEnhancedListCtrl* list = nullptr;
};

TEST_F(StreamedRowsTest, FirstPageAtOnceTheRestWithinTheIntervalOrOnFlush) {
    Stream(kPageRows);
    EXPECT_EQ(list->GetItemCount(), kPageRows);

    Stream(kStreamedRows);
    EXPECT_TRUE(test::PumpUntil([&] { return list->GetItemCount() == ModelRows(); }, 2s));

    Stream(kStreamedRows);
    list->FlushStreamedRows();
    EXPECT_EQ(list->GetItemCount(), ModelRows());
    list->FlushStreamedRows();
    EXPECT_EQ(list->GetItemCount(), ModelRows());
}

// The selected row sorts into the rows that wait for the interval: the click brings them
// in first, so the selection can follow it.
TEST_F(StreamedRowsTest, HeaderClickBringsWaitingRowsInBeforeTheSelectionMoves) {
    Stream(1, "Aardvark");
    Stream(kPageRows);
    list->SelectRow(0, true);
    Stream(kStreamedRows);

    ClickSubject();

    ASSERT_EQ(list->GetItemCount(), ModelRows());
    const int selected = list->GetFirstSelectedRow();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(list->GetItemText(selected, COL_SUBJECT), "Aardvark 0");
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
}

// The sort scrolls the selected row into view; rows a scan places afterwards, above it as
// well, leave the view where it is, and the selection on its row.
TEST_F(StreamedRowsTest, TheSortShowsTheSelectedRowAndLaterRowsDoNotMoveTheView) {
    Stream(1, "Aardvark");
    Stream(kStreamedRows);
    list->FlushStreamedRows();
    list->SelectRow(0, true);
    ASSERT_EQ(list->GetTopItem(), 0);

    ClickSubject(); // descending: the selected row goes last
    const int selected = list->GetFirstSelectedRow();
    ASSERT_EQ(selected, ModelRows() - 1);
    test::Pump(50ms);
    const int top = list->GetTopItem();
    EXPECT_GT(top, 0);
    EXPECT_LE(top, selected);
    EXPECT_LT(selected, top + list->GetCountPerPage());

    Stream(kStreamedRows, "Zulu"); // all above the rows in view
    list->FlushStreamedRows();
    test::Pump(50ms);
    EXPECT_EQ(list->GetTopItem(), top);
    ASSERT_EQ(list->GetFirstSelectedRow(), ModelRows() - 1);
    EXPECT_EQ(list->GetItemText(list->GetFirstSelectedRow(), COL_SUBJECT), "Aardvark 0");
    EXPECT_EQ(list->GetItemText(0, COL_SUBJECT), "Zulu 4000");
}

// Rows a scan brings while a filter is on show when they match, in their sorted place once
// a header was clicked, and the count catches up with the shown rows alone.
TEST_F(StreamedRowsTest, AFilterKeepsToTheRowsThatMatchAsTheScanGoesOn) {
    const auto shownSubjects = [this] {
        std::vector<std::string> subjects;
        for (int i = 0; i < list->GetItemCount(); ++i)
            subjects.push_back(list->GetItemText(i, COL_SUBJECT).utf8_string());
        return subjects;
    };
    const auto allOdd = [&] {
        const auto subjects = shownSubjects();
        return std::all_of(subjects.begin(), subjects.end(),
                           [](const std::string& s) { return s.rfind("Odd ", 0) == 0; });
    };
    Stream(kPageRows, "Even");
    list->SetFilter("odd");
    EXPECT_EQ(list->GetItemCount(), 0);

    int odd = 0;
    for (int i = 0; i < kStreamedRows / kBatch; ++i) {
        Stream(kBatch, "Odd");
        Stream(kBatch, "Even");
        odd += kBatch;
    }
    EXPECT_TRUE(test::PumpUntil([&] { return list->GetItemCount() == odd; }, 2s));
    EXPECT_EQ(list->ShownRowCount(), odd);
    EXPECT_TRUE(allOdd());

    ClickSubject(); // descending
    Stream(kBatch, "Odd");
    Stream(kBatch, "Even");
    list->FlushStreamedRows();
    odd += kBatch;
    const auto subjects = shownSubjects();
    ASSERT_EQ(static_cast<int>(subjects.size()), odd);
    EXPECT_TRUE(allOdd());
    EXPECT_TRUE(std::is_sorted(subjects.rbegin(), subjects.rend()));

    list->SetFilter("");
    EXPECT_EQ(list->GetItemCount(), ModelRows());

    // From the end of the list to a filter of one row: the row shows at the top.
    list->EnsureVisible(list->GetItemCount() - 1);
    test::Pump(50ms);
    ASSERT_GT(list->GetTopItem(), 0);
    list->SetFilter("odd 4100");
    test::Pump(50ms);
    EXPECT_EQ(shownSubjects(), (std::vector<std::string>{"Odd 4100"}));
    EXPECT_EQ(list->GetTopItem(), 0);
}

} // namespace
} // namespace brackenfold
