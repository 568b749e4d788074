/*
 * Checks list sorting from single cells up to header clicks. Tables of cases pin how a cell text
 * becomes a value and how CompareCellTexts orders two texts. That pairwise comparison, run through
 * std::stable_sort, then gives the expected order for SortedRowOrder, which returns row indexes
 * and is tried on small hand-made stores and on large random ones. The click tests drive an
 * EnhancedListModel, whose sort direction is shared by all models and so is reset before each of
 * them.
 */
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListModel.h"
#include "util/SortState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

struct ValueCase {
    const char* text;
    // The number at the start of the text: leading white space and a sign are taken, reading stops
    // at the first other character ("12a3" gives 12), and values beyond int stick at its ends.
    int atoi;
    // The digits joined up to the first space, with signs, commas and letters skipped: "1,024 KB"
    // gives 1024, while " 5" gives 0 because the space comes first. The wrapped value comes from
    // 99999999999 - 23 * 4294967296 = 1215752191.
    int digits;
};

TEST(ListSort, AtoiAndDigitsValues) {
    const ValueCase cases[] = {
        {"1,024 KB", 1, 1024},
        {" 5", 5, 0},
        {"12a3", 12, 123},
        {" \t-42x", -42, 0},
        {"\t-42x", -42, 42},
        {"+7", 7, 7},
        {"", 0, 0},
        {"abc", 0, 0},
        {"99999999999", INT_MAX, 1215752191}, // digits wrap at 32 bits
        {"-99999999999", INT_MIN, 1215752191},
        {"2147483648", INT_MAX, INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AtoiValue(c.text), c.atoi) << c.text;
        EXPECT_EQ(DigitsValue(c.text), c.digits) << c.text;
    }
}

struct CompareCase {
    const char* text1;
    const char* text2;
    int type;
    int ascending; // sign of the ascending result; descending gives the opposite
};

TEST(ListSort, CompareCellTextsByType) {
    const CompareCase cases[] = {
        {"abc", "ABC", SORT_TEXT, 0},
        {"_x", "ax", SORT_TEXT, -1},
        {"_", "A", SORT_TEXT, -1}, // 'A' folds to 'a', which is above '_'
        {"abc", "abcd", SORT_TEXT, -1},
        {"Zeta", "alpha", SORT_TEXT, 1},
        {"\xC3\xA9t\xC3\xA9", "zoo", SORT_TEXT, 1}, // bytes compare unsigned
        {"10", "9", SORT_NUMBER, 1},
        {" -5", "3", SORT_NUMBER, -1},
        {"12abc", "12", SORT_NUMBER, 0},
        {"1,024 KB", "1024", SORT_DIGITS, 0},
        {" 5", "0", SORT_DIGITS, 0},
        {"12a3", "123", SORT_DIGITS, 0},
        {"1,025", "1,024 KB", SORT_DIGITS, 1},
        {"02/01/2020", "01/15/2020", SORT_DATE, 1},
        {"12/31/2019", "01/01/2020", SORT_DATE, -1},
        {"01/02/2020", "01/10/2020", SORT_DATE, -1},
        {"01/15/2020", "01/15/2020", SORT_DATE, 0},
        {"03/01/10000", "03/01/9999", SORT_DATE, 1},
        {"12/31", "01/01/0001", SORT_DATE, -1}, // a missing year reads as 0
        {"", "01/01/2020", SORT_DATE, -1},
        {"b", "a", SORT_NONE, 0},
        {"b", "a", 7, 0},
    };
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(CompareCellTexts(c.text1, c.text2, c.type, true)), c.ascending)
            << c.text1 << " | " << c.text2 << " type " << c.type;
        // Negating 0 leaves 0, so a tie has to stay a tie in both directions; a stable sort relies
        // on that to leave equal rows in place.
        EXPECT_EQ(sign(CompareCellTexts(c.text1, c.text2, c.type, false)), -c.ascending)
            << c.text1 << " | " << c.text2 << " type " << c.type;
    }
}

// The texts include months and days that no calendar has, so a range check made on one path and
// not on the other would show up here.
TEST(ListSort, RowFormDatesReadAsAnyOtherText) {
    for (const char* date :
         {"01/15/2020", "12/31/2019", "00/00/0000", "99/99/9999", "07/04/1776"}) {
        // A trailing character takes the text out of the row form, to the field-by-field path.
        EXPECT_EQ(DateKey(date), DateKey(std::string(date) + "Z")) << date;
    }
}

TEST(ListSort, TextsCompareByTheirFirst4999Bytes) {
    const std::string common(kMaxSortTextBytes, 'q');
    // The differing letter is one byte past the limit here and must not count. Dropping one q in
    // the next check moves it onto the last byte that is compared.
    EXPECT_EQ(CompareCellTexts(common + "a", common + "b", SORT_TEXT, true), 0);
    EXPECT_LT(CompareCellTexts(common.substr(1) + "a", common.substr(1) + "b", SORT_TEXT, true), 0);
}

// One column, one row per text. The last argument of AppendItem is the count before the row is
// added, which is the new row's own index: 0 for the first text.
ListRowStore StoreOf(const std::vector<std::string>& cells) {
    ListRowStore rows;
    rows.InsertColumn(0, "key");
    for (const auto& cell : cells) {
        const std::string_view view(cell);
        rows.AppendItem(std::span(&view, 1), 0, rows.GetItemCount());
    }
    return rows;
}

std::vector<std::string> Column(const ListRowStore& rows, std::span<const int> order) {
    std::vector<std::string> cells;
    for (int row : order)
        cells.emplace_back(rows.GetItemText(row, 0));
    return cells;
}

TEST(ListSort, EqualKeysKeepTheirOrder) {
    const auto rows = StoreOf({"b", "A", "a", "B"});
    using Cells = std::vector<std::string>;
    // Rows 1 and 2 tie, as do 0 and 3, so ascending gives rows 1, 2, 0, 3 and descending 0, 3, 1,
    // 2. Descending is not ascending read backwards, which would give B, b, a, A.
    EXPECT_EQ(Column(rows, SortedRowOrder(rows, 0, SORT_TEXT, true)), (Cells{"A", "a", "b", "B"}));
    EXPECT_EQ(Column(rows, SortedRowOrder(rows, 0, SORT_TEXT, false)), (Cells{"b", "B", "A", "a"}));
    EXPECT_EQ(SortedRowOrder(rows, 0, SORT_NONE, true), (std::vector<int>{0, 1, 2, 3}));
}

// Texts built to collide: shared prefixes longer than a packed key, case variants, the
// same dates and numbers written differently.
std::vector<std::string> CollidingTexts(int type, std::mt19937& random) {
    // Eighteen words for 400 rows guarantee repeats, so an unstable sort has ties to get wrong.
    // Some words tie under one type only: "7" and "-7" are equal as SORT_DIGITS but not as
    // SORT_NUMBER.
    const char* words[] = {"Root",
                           "root",
                           "ROOT CA",
                           "Root Certificates",
                           "Root Cert",
                           "_root",
                           "Zeta",
                           "",
                           "root certificates",
                           "ro",
                           "1,024",
                           "12a3",
                           " 5",
                           "-7",
                           "2147483648",
                           "7",
                           "01/15/20",
                           "99"};
    const auto pick = [&random](unsigned from, unsigned span) {
        return from + static_cast<unsigned>(random() % span);
    };
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) {
        if (type == SORT_DATE) {
            char date[16];
            std::snprintf(date, sizeof date, "%02u/%02u/%04u", pick(1, 12), pick(1, 28),
                          pick(2018, 4));
            texts.emplace_back(date);
        } else {
            texts.emplace_back(words[random() % std::size(words)]);
        }
    }
    return texts;
}

// Compares lists of row indexes rather than texts, so two equal rows in swapped places fail the
// check even though the column would look the same.
void ExpectSortAgreesWithThePairwiseComparison(const ListRowStore& rows, int type) {
    for (bool ascending : {true, false}) {
        std::vector<int> expected(static_cast<std::size_t>(rows.GetItemCount()));
        std::iota(expected.begin(), expected.end(), 0);
        // A tie must compare as not less: with <= 0 each of two tied rows would be less than the
        // other, which std::stable_sort does not allow. The direction goes into the comparison
        // because reversing the result afterwards would turn ties round.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            return CompareCellTexts(rows.GetItemText(a, 0), rows.GetItemText(b, 0), type,
                                    ascending) < 0;
        });
        EXPECT_EQ(SortedRowOrder(rows, 0, type, ascending), expected)
            << "type " << type << " ascending " << ascending;
    }
}

TEST(ListSort, SortAgreesWithThePairwiseComparisonAndIsStable) {
    std::mt19937 random(42);
    for (int type : {SORT_TEXT, SORT_NUMBER, SORT_DIGITS, SORT_DATE})
        ExpectSortAgreesWithThePairwiseComparison(StoreOf(CollidingTexts(type, random)), type);
}

// The text sort reads seven bytes at a time: texts that end just before, at or just after
// such a boundary, bytes above 0x7F (never folded, compared unsigned), empty cells.
TEST(ListSort, TextSortAtKeyBoundaries) {
    const auto rows = StoreOf({
        "Root Certificates 2",  // 0
        "root certificates 10", // 1
        "",                     // 2
        "ROOT CERTIFICATES 2",  // 3, ties with 0
        "Root Cert",            // 4
        "Root Ce",              // 5, ends at the first boundary
        "Root Cer",             // 6
        "root ce",              // 7, ties with 5
        "\xC3\x89"
        "cole",  // 8
        "root_", // 9, '_' after ' '
        "\xC1",  // 10, not folded to 0xE1
        "\xE1",  // 11
        "",      // 12
    });
    // "Root Ce" and "root ce" fill seven bytes exactly and go before the longer "Root Cer". "root
    // certificates 10" goes before "Root Certificates 2" because the characters 1 and 2 are
    // compared, not the numbers. Were 0xC1 folded, row 10 would tie with row 11 instead of going
    // before row 8.
    EXPECT_EQ(SortedRowOrder(rows, 0, SORT_TEXT, true),
              (std::vector<int>{2, 12, 5, 7, 6, 4, 1, 0, 3, 9, 10, 8, 11}));
    EXPECT_EQ(SortedRowOrder(rows, 0, SORT_TEXT, false),
              (std::vector<int>{11, 8, 10, 9, 0, 3, 1, 4, 6, 5, 7, 2, 12}));
}

// Enough rows that groups sharing several keys' worth of bytes are split by counting
// rather than sorted by insertion, down to the 4999-byte limit.
TEST(ListSort, LargeTextSortAgreesWithThePairwiseComparison) {
    // The last beginning is one byte short of the limit, so just the first byte added to it
    // counts: followed by "aZ" or by "a1", the texts tie.
    const std::string beginnings[] = {"",
                                      "a",
                                      "Root Ce",
                                      "root cer",
                                      "ROOT CERT",
                                      "Root Certific",
                                      "root certifica",
                                      "Root Certificat",
                                      "\xC3\x89"
                                      "cole",
                                      std::string(kMaxSortTextBytes - 1, 'q')};
    const char* endings[] = {"", "a", "A", "_", " ", "\x80", "\xC1", "\xE1", "Z", "1"};
    std::mt19937 random(7);
    const auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back(pick(beginnings) + pick(endings) + pick(endings) + pick(endings));
    ExpectSortAgreesWithThePairwiseComparison(StoreOf(texts), SORT_TEXT);
}

// Five ordinary columns, of which 0, 1 and 3 have a sort type. Store names repeat and "Alpha" ties
// with "alpha", so the order left by one sort shows through in the next.
class ColumnClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sort state outlives any one model, so without this a test would carry on from the
        // clicks of the test before, and its first sort might not be descending.
        test::ResetSortState();
        for (int c = 0; c < 5; ++c)
            list.Rows().InsertColumn(c, "col");
        list.EnableColorColumns();
        list.SetColumnType(0, SORT_TEXT);
        list.SetColumnType(1, SORT_TEXT);
        list.SetColumnType(3, SORT_DATE);
        Add("Root Certificates", "beta", "03/01/2021");
        Add("CA Certificates", "Alpha", "12/31/2019");
        Add("Root Certificates", "alpha", "01/15/2020");
        Add("CA Certificates", "gamma", "02/01/2020");
    }

    void Add(const char* store, const char* subject, const char* date) {
        CertificateRow row;
        row.storeName = store;
        row.subject = subject;
        row.issuer = "issuer";
        row.issueDate = date;
        row.expiryDate = date;
        // The count is read before the row is added, so it is the new row's index: rows 1 and 3
        // are red, 0 and 2 black.
        row.textColor = list.Rows().GetItemCount() % 2 ? kColorRed : kColorBlack;
        AddCertificateToList(list, row);
    }

    std::vector<std::string> Cells(int column) const {
        std::vector<std::string> cells;
        for (int i = 0; i < list.Rows().GetItemCount(); ++i)
            cells.emplace_back(list.Rows().GetItemText(i, column));
        return cells;
    }

    // Item data is the row's current position, not an identity that travels with the row, so it
    // has to be renumbered when rows move or are deleted.
    void ExpectItemDataIsIndex() const {
        for (int i = 0; i < list.Rows().GetItemCount(); ++i)
            EXPECT_EQ(list.Rows().GetItemData(i), i);
    }

    using Texts = std::vector<std::string>;
    EnhancedListModel list;
};

TEST_F(ColumnClickTest, OneDirectionFlagForAllColumnsFlippedBeforeEachSort) {
    auto click = list.OnColumnClick(1);
    EXPECT_TRUE(click.sorted);
    EXPECT_EQ(click.arrowColumn, 1);
    EXPECT_FALSE(click.arrowAscending); // the first sort after start is descending
    EXPECT_EQ(Cells(1), (Texts{"gamma", "beta", "Alpha", "alpha"}));
    ExpectItemDataIsIndex();

    click = list.OnColumnClick(1);
    EXPECT_TRUE(click.arrowAscending);
    EXPECT_EQ(Cells(1), (Texts{"Alpha", "alpha", "beta", "gamma"}));

    // Another column goes opposite to the previous sort, whichever column that was.
    click = list.OnColumnClick(3);
    EXPECT_EQ(click.arrowColumn, 3);
    EXPECT_FALSE(click.arrowAscending);
    EXPECT_EQ(Cells(3), (Texts{"03/01/2021", "02/01/2020", "01/15/2020", "12/31/2019"}));

    // The state belongs to the class: another list, or a list refilled by a new scan,
    // carries on with it.
    EnhancedListModel other;
    other.Rows().InsertColumn(0, "col");
    other.SetColumnType(0, SORT_TEXT);
    // The fourth click counted over both models, so it is ascending, and it flips the flag
    // although this list is empty. The next check relies on that flip, so the two lines cannot
    // change places.
    EXPECT_TRUE(other.OnColumnClick(0).arrowAscending);
    EXPECT_FALSE(list.OnColumnClick(0).arrowAscending);
    EXPECT_EQ(Cells(0), (Texts{"Root Certificates", "Root Certificates", "CA Certificates",
                               "CA Certificates"}));
    // Equal store names keep the order of the date sort before.
    EXPECT_EQ(Cells(3), (Texts{"03/01/2021", "01/15/2020", "02/01/2020", "12/31/2019"}));
    ExpectItemDataIsIndex();
}

TEST_F(ColumnClickTest, ClickOnAColumnThatDoesNotSortChangesNothing) {
    list.OnColumnClick(0);
    const auto before = Cells(1);
    // 2 and 4 have no sort type, 5 and 6 are colour columns, and the rest are not columns of this
    // list.
    for (int column : {2, 4, 5, 6, 49, 50, -1}) {
        const auto click = list.OnColumnClick(column);
        EXPECT_FALSE(click.sorted) << column;
        EXPECT_EQ(Cells(1), before);
        // The store click left the flag false. A refused click that flipped it would upset the
        // last check, where the next real sort is ascending.
        EXPECT_FALSE(EnhancedListModel::s_bSortAscending) << column;
    }
    // Nor does a sort while such a column is the class-wide one: a row added before it
    // still goes by the store sort.
    Add("Zeta Certificates", "zeta", "01/01/2000");
    list.SortRows();
    list.PlaceAppendedRows();
    EXPECT_EQ(list.Rows().GetItemText(0, 1), "zeta");
    EXPECT_TRUE(list.OnColumnClick(1).arrowAscending);
}

TEST_F(ColumnClickTest, RowsKeepTheirCellsColoursAndFollowedIndex) {
    // Row 1 ("Alpha", red) is followed, as the selected row is.
    const auto click = list.OnColumnClick(1, 1);
    // Descending order is gamma, beta, Alpha, alpha, so the followed row moves from 1 to 2. The
    // test stops here on failure because the checks below read row 2 by number.
    ASSERT_EQ(click.followedRow, 2);
    EXPECT_EQ(list.Rows().GetItemText(2, 1), "Alpha");
    EXPECT_EQ(list.Rows().GetItemText(2, 0), "CA Certificates");
    int text = 0, back = 0;
    list.GetRowColors(2, &text, &back);
    EXPECT_EQ(text, 255);
    EXPECT_EQ(back, 16777215);
    EXPECT_EQ(list.OnColumnClick(1, -1).followedRow, -1);
}

TEST_F(ColumnClickTest, RowsAddedAfterASortWaitAtTheEndUntilPlaced) {
    list.OnColumnClick(3);
    Add("CA Certificates", "delta", "01/01/2030");
    EXPECT_EQ(list.Rows().GetItemText(4, 1), "delta");
    ExpectItemDataIsIndex();
    EXPECT_EQ(list.CompareRows(4, 0), -1); // descending: 2030 belongs before 2021
    // A deletion ahead of the waiting row leaves it waiting.
    EXPECT_TRUE(list.DeleteRow(0));
    EXPECT_TRUE(list.HasRowsToPlace());
    // Deleting row 0 moved delta from 4 to 3, so 3 is the row to follow; its 2030 date puts it at
    // 0.
    EXPECT_EQ(list.PlaceAppendedRows(3), 0);
    EXPECT_EQ(Cells(1), (Texts{"delta", "gamma", "alpha", "Alpha"}));
    ExpectItemDataIsIndex();
    EXPECT_TRUE(list.DeleteRow(1));
    EXPECT_TRUE(list.DeleteRow(2));
    EXPECT_EQ(Cells(1), (Texts{"delta", "alpha"}));
    ExpectItemDataIsIndex();
}

TEST(EnhancedListModel, LockedColumnsAndColoursBeforeTheColourColumnsExist) {
    EnhancedListModel list;
    for (int c = 0; c < 5; ++c)
        list.Rows().InsertColumn(c, "col");
    list.Rows().InsertItem(0, "row", 0, 0);
    list.Rows().SetItemText(0, 1, "255");
    int text = 0, back = 0;
    list.GetRowColors(0, &text, &back);
    EXPECT_EQ(text, -1);
    EXPECT_EQ(back, -1);
    EXPECT_FALSE(list.IsLockedColumn(5));

    list.EnableColorColumns();
    list.Rows().InsertColumn(7, "Fingerprint");
    list.LockHiddenColumn(7);
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(list.IsLockedColumn(c), c >= 5 && c <= 7) << c;
    // Only the text colour set: the row has no colours of its own.
    list.Rows().SetItemText(0, 6, "255");
    // The row was inserted before the colour columns existed, yet its cells there can be set and
    // read. Each colour is read by itself: the unset background stays -1 beside a text colour of
    // 255.
    list.GetRowColors(0, &text, &back);
    EXPECT_EQ(text, 255);
    EXPECT_EQ(back, -1);
}

} // namespace
} // namespace brackenfold
