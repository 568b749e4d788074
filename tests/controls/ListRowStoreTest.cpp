/*
 * Tests the store that holds the list's rows, without any window, and then the model's colour
 * cells and row deletion on top of it. Reading a cell that does not exist gives an empty text
 * instead of an error. The store keeps a row's item data as given when rows are reordered or
 * deleted, whereas the model's DeleteRow renumbers it to match the row's index.
 */
#include "controls/EnhancedListModel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

TEST(ListRowStore, CellsReadBackAndMissingCellsAreEmpty) {
    ListRowStore rows;
    rows.InsertColumn(0, "A");
    rows.InsertColumn(1, "B");
    const std::array<std::string_view, 2> cells{"one", "two"};
    EXPECT_EQ(rows.AppendItem(cells, 0, 0), 0);
    // Inserting at 0 pushes the first row down, so "one" and "two" are read from row 1 below.
    EXPECT_EQ(rows.InsertItem(0, "zero", -1, 7), 0);
    EXPECT_EQ(rows.GetItemText(1, 0), "one");
    EXPECT_EQ(rows.GetItemText(1, 1), "two");
    // Row 0 was given a single text, column 9 was never inserted and row 5 does not exist: all
    // three read as empty.
    EXPECT_EQ(rows.GetItemText(0, 1), "");
    EXPECT_EQ(rows.GetItemText(0, 9), "");
    EXPECT_EQ(rows.GetItemText(5, 0), "");
    // A cell past the last column can be written; the gap before it reads as empty.
    EXPECT_TRUE(rows.SetItemText(0, 3, "far"));
    EXPECT_EQ(rows.GetItemText(0, 2), "");
    EXPECT_EQ(rows.GetItemText(0, 3), "far");
    EXPECT_TRUE(rows.SetItemText(1, 0, ""));
    EXPECT_EQ(rows.GetItemText(1, 0), "");
    EXPECT_EQ(rows.GetItemText(1, 1), "two");
    EXPECT_EQ(rows.GetItemData(0), 7);
    // Unlike a read, a write to a missing row reports failure.
    EXPECT_FALSE(rows.SetItemText(2, 0, "x"));
}

TEST(ListRowStore, InsertingAColumnShiftsTheCellsAfterIt) {
    ListRowStore rows;
    for (int c = 0; c < 3; ++c)
        rows.InsertColumn(c, "col");
    const std::array<std::string_view, 3> cells{"a", "b", "c"};
    rows.AppendItem(cells, 0, 0);
    rows.InsertColumn(1, "new");
    EXPECT_EQ(rows.GetItemText(0, 0), "a");
    EXPECT_EQ(rows.GetItemText(0, 1), "");
    EXPECT_EQ(rows.GetItemText(0, 2), "b");
    EXPECT_EQ(rows.GetItemText(0, 3), "c");
}

TEST(ListRowStore, TextEndsAtAZeroByteAsInAListView) {
    ListRowStore rows;
    // The length is given because a view made from the bare literal would already end at the zero
    // byte. "cd" is dropped and must not turn up in the next cell.
    rows.InsertItem(0, std::string_view("ab\0cd", 5), 0, 0);
    rows.SetItemText(0, 1, "next");
    EXPECT_EQ(rows.GetItemText(0, 0), "ab");
    EXPECT_EQ(rows.GetItemText(0, 1), "next");
}

// Changed and deleted rows leave garbage in the shared buffer; it is reclaimed without
// disturbing any other row, also after the rows were reordered.
TEST(ListRowStore, ChangesAndDeletionsKeepTheOtherRowsAndReclaimTheBuffer) {
    ListRowStore rows;
    rows.InsertColumn(0, "A");
    rows.InsertColumn(1, "B");
    constexpr int kRows = 2000;
    const auto textOf = [](int i) { return "row " + std::to_string(i) + std::string(40, 'x'); };
    for (int i = 0; i < kRows; ++i) {
        const std::string text = textOf(i);
        // The cells are only views of the text, so it must live until AppendItem returns.
        const std::array<std::string_view, 2> cells{text, "b"};
        rows.AppendItem(cells, 0, i);
    }
    std::vector<int> reversed(kRows);
    for (int i = 0; i < kRows; ++i)
        reversed[static_cast<std::size_t>(i)] = kRows - 1 - i;
    // Position i now holds the former row 1999 - i, so the order of the rows no longer follows the
    // order in which their texts were written.
    rows.ApplyOrder(reversed);
    const std::size_t full = rows.BufferBytes();
    // The 40,000 new texts of 9 or 10 bytes come to 380,000 bytes, against about 97,000 for the
    // original table's texts. Without reclaiming, the size limit at the end would be passed.
    for (int round = 0; round < 20; ++round) {
        for (int row = 0; row < rows.GetItemCount(); ++row)
            rows.SetItemText(row, 1, "changed " + std::to_string(round));
    }
    // Goes from the last row down, so a deletion does not shift the rows still to be deleted. Rows
    // 1999, 1997 and so on to 1 go, and the even ones stay.
    for (int row = rows.GetItemCount() - 1; row >= 0; row -= 2)
        rows.DeleteItem(row);
    ASSERT_EQ(rows.GetItemCount(), kRows / 2);
    for (int row = 0; row < rows.GetItemCount(); ++row) {
        // Row 3, for example, was at position 6 before the deletions, and so was appended as
        // number 1999 - 6 = 1993.
        const int original = kRows - 1 - 2 * row;
        EXPECT_EQ(rows.GetItemText(row, 0), textOf(original));
        EXPECT_EQ(rows.GetItemText(row, 1), "changed 19");
        EXPECT_EQ(rows.GetItemData(row), original);
    }
    EXPECT_LT(rows.BufferBytes(), 2 * full);
}

TEST(EnhancedListModel, ColorCellsFollowTheVisibleColumns) {
    EnhancedListModel list;
    list.SetRowColors(0, kColorRed, kColorWhite); // before the columns exist: nothing
    for (int c = 0; c < 5; ++c)
        list.Rows().InsertColumn(c, "col");
    list.Rows().InsertItem(0, "row", 0, 0);
    // The visible columns exist now but the colour columns do not, so the call still writes
    // nothing.
    list.SetRowColors(0, kColorRed, kColorWhite);
    EXPECT_EQ(list.Rows().GetItemText(0, 5), "");

    list.EnableColorColumns();
    // The second call must add nothing: five columns and two for the colours make seven.
    list.EnableColorColumns();
    EXPECT_EQ(list.Rows().GetColumnCount(), 7);
    EXPECT_EQ(list.Rows().GetColumnHeading(5), "Back Color Code");
    EXPECT_EQ(list.Rows().GetColumnHeading(6), "Text Color Code");

    int text = 0, back = 0;
    list.GetRowColors(0, &text, &back);
    // Empty colour cells are reported as -1.
    EXPECT_EQ(text, -1);
    EXPECT_EQ(back, -1);
    // The text colour is passed first but stored in the later column, 6; the back colour goes into
    // 5. Both are kept as decimal text.
    list.SetRowColors(0, 255, 16777215);
    EXPECT_EQ(list.Rows().GetItemText(0, 6), "255");
    EXPECT_EQ(list.Rows().GetItemText(0, 5), "16777215");
    list.GetRowColors(0, &text, &back);
    EXPECT_EQ(text, 255);
    EXPECT_EQ(back, 16777215);
}

TEST(EnhancedListModel, DeleteRowRenumbersItemData) {
    EnhancedListModel list;
    for (int i = 0; i < 5; ++i)
        list.Rows().InsertItem(i, std::to_string(i), 0, i);
    // Each index applies to what is left: 0 removes "0", then 1 removes "2" from 1, 2, 3, 4, and 2
    // removes "4" from 1, 3, 4.
    for (int row : {0, 1, 2}) { // first, middle, last
        EXPECT_TRUE(list.DeleteRow(row));
        for (int i = 0; i < list.Rows().GetItemCount(); ++i)
            EXPECT_EQ(list.Rows().GetItemData(i), i);
    }
    EXPECT_EQ(list.Rows().GetItemCount(), 2);
    EXPECT_EQ(list.Rows().GetItemText(0, 0), "1");
    EXPECT_EQ(list.Rows().GetItemText(1, 0), "3");
    // Two rows are left, so index 2 is just past the end and is refused.
    EXPECT_FALSE(list.DeleteRow(2));
}

} // namespace
} // namespace brackenfold
