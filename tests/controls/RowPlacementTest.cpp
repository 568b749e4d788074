// Rows that arrive after a sort go where a stable sort of every row, in the order the rows
// came, would put them: the list stays sorted as its header's arrow says.
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListModel.h"
#include "util/SortState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

constexpr int kStore = COL_STORE;
constexpr int kSubject = COL_SUBJECT;
constexpr int kTag = COL_ISSUER; // SORT_NONE: tells the rows apart
constexpr int kDate = COL_ISSUE_DATE;
constexpr int kRowsBeforeTheClicks = 9;
constexpr int kRows = 120;

// Texts that tie without regard to case, share beginnings, and dates that repeat.
std::vector<CertificateRow> ArrivingRows() {
    const char* subjects[] = {"alpha", "Alpha", "ALPHA CA", "beta", "Beta", "_root", "", "zeta"};
    const char* dates[] = {"01/15/2020", "12/31/2019", "02/01/2020", "01/15/2020", "03/01/2021"};
    std::mt19937 random(11);
    std::vector<CertificateRow> rows;
    for (int i = 0; i < kRows; ++i) {
        CertificateRow row;
        row.storeName = i % 3 == 0 ? "Root Certificates" : "CA Certificates";
        row.subject = subjects[random() % std::size(subjects)];
        row.issuer = "#" + std::to_string(i);
        row.issueDate = dates[random() % std::size(dates)];
        row.expiryDate = row.issueDate;
        row.fingerprint = std::string(64, 'a');
        rows.push_back(row);
    }
    return rows;
}

// The order rows must stand in: by a column, type and direction, or column -1 for the order
// they came in.
struct Order {
    int column;
    int type;
    bool ascending;
};

// The tags of the rows in the order they came, stably sorted by the pairwise comparison.
std::vector<std::string> StableSortOf(std::vector<CertificateRow> rows, const Order& order) {
    const auto cell = [&order](const CertificateRow& row) -> std::string_view {
        return order.column == kSubject ? row.subject
               : order.column == kDate  ? row.issueDate
                                        : row.storeName;
    };
    if (order.column >= 0) {
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            return CompareCellTexts(cell(a), cell(b), order.type, order.ascending) < 0;
        });
    }
    std::vector<std::string> tags;
    for (const auto& row : rows)
        tags.push_back(row.issuer);
    return tags;
}

class RowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }

    // A list set up as the window's, with the sort state of a fresh process.
    void Reset() {
        test::ResetSortState();
        list = EnhancedListModel();
        for (int c = 0; c < kVisibleCertColumns; ++c)
            list.Rows().InsertColumn(c, "col");
        list.EnableColorColumns();
        list.Rows().InsertColumn(COL_FINGERPRINT, kFingerprintHeading);
        list.SetColumnType(kStore, SORT_TEXT);
        list.SetColumnType(kSubject, SORT_TEXT);
        list.SetColumnType(kDate, SORT_DATE);
    }

    // The rows from `from` on, in batches of differing sizes, each placed as the window
    // places the rows that waited; after each, the rows so far must stand in order. The
    // placements follow the first row, which is in place, and the last row of the batch,
    // which is not yet, in turn.
    void Stream(const std::vector<CertificateRow>& rows, int from, const Order& order) {
        const int sizes[] = {3, 1, 4, 1, 5, 9, 2, 6};
        for (int batch = 0; from < static_cast<int>(rows.size()); ++batch) {
            const int end =
                std::min(from + sizes[batch % std::size(sizes)], static_cast<int>(rows.size()));
            for (; from < end; ++from)
                AddCertificateToList(list, rows[static_cast<std::size_t>(from)]);
            const int followed = batch % 2 == 0 ? 0 : from - 1;
            const int placed = list.PlaceAppendedRows(RowOfTag(followed));
            EXPECT_EQ(placed, RowOfTag(followed));
            EXPECT_FALSE(list.HasRowsToPlace());
            ASSERT_EQ(Tags(), StableSortOf({rows.begin(), rows.begin() + from}, order));
        }
    }

    int RowOfTag(int tag) const {
        for (int i = 0; i < list.Rows().GetItemCount(); ++i) {
            if (list.Rows().GetItemText(i, kTag) == "#" + std::to_string(tag))
                return i;
        }
        return -1;
    }

    std::vector<std::string> Tags() const {
        std::vector<std::string> tags;
        for (int i = 0; i < list.Rows().GetItemCount(); ++i) {
            tags.emplace_back(list.Rows().GetItemText(i, kTag));
            EXPECT_EQ(list.Rows().GetItemData(i), i);
        }
        return tags;
    }

    EnhancedListModel list;
};

struct PlacementCase {
    const char* what;
    std::vector<int> clicks; // header clicks after the first rows, before the rest arrive
    Order order;
};

TEST_F(RowPlacementTest, RowsAfterASortStandAsAStableSortOfAllRows) {
    const PlacementCase cases[] = {
        {"no sort yet", {}, {-1, SORT_NONE, true}},
        {"text, first sort descending", {kSubject}, {kSubject, SORT_TEXT, false}},
        {"text, ascending", {kSubject, kSubject}, {kSubject, SORT_TEXT, true}},
        {"date, descending", {kDate}, {kDate, SORT_DATE, false}},
        {"date, ascending", {kDate, kDate}, {kDate, SORT_DATE, true}},
        {"store: two keys, long ties", {kStore, kStore}, {kStore, SORT_TEXT, true}},
        {"a column that does not sort, before any sort", {kTag}, {-1, SORT_NONE, true}},
        {"a column that does not sort keeps the sort before",
         {kSubject, kTag},
         {kSubject, SORT_TEXT, false}},
    };
    const auto rows = ArrivingRows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        for (int i = 0; i < kRowsBeforeTheClicks; ++i)
            AddCertificateToList(list, rows[static_cast<std::size_t>(i)]);
        // The sort takes the rows that waited with it.
        for (int column : c.clicks)
            list.OnColumnClick(column);
        EXPECT_FALSE(list.HasRowsToPlace());
        Stream(rows, kRowsBeforeTheClicks, c.order);
    }
}

// A new scan empties the list and keeps the sort, as it keeps the arrow; rows deleted
// meanwhile leave the others in order.
TEST_F(RowPlacementTest, ANewScanAndDeletionsKeepTheSortInForce) {
    auto rows = ArrivingRows();
    for (int i = 0; i < kRowsBeforeTheClicks; ++i)
        AddCertificateToList(list, rows[static_cast<std::size_t>(i)]);
    list.OnColumnClick(kDate);
    list.OnColumnClick(kDate);           // ascending
    AddCertificateToList(list, rows[0]); // still waiting when the scan starts again

    list.Rows().DeleteAllItems();
    const Order byDate{kDate, SORT_DATE, true};
    Stream(rows, 0, byDate);

    // A deletion between arrival and placement.
    CertificateRow late = rows[0];
    late.issuer = "#late";
    late.issueDate = "12/31/2019"; // first
    const int deleted = RowOfTag(3);
    AddCertificateToList(list, late);
    ASSERT_TRUE(list.DeleteRow(deleted));
    list.PlaceAppendedRows();
    rows.push_back(late);
    rows.erase(rows.begin() + 3);
    EXPECT_EQ(Tags(), StableSortOf(rows, byDate));
}

} // namespace
} // namespace brackenfold
