// The model's filter as the list's rows change under it: sorted, deleted, appended by a
// scan, and narrowed keystroke by keystroke.
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListModel.h"
#include "report/CertificateListSetup.h"
#include "util/SortState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brackenfold {
namespace {

using Texts = std::vector<std::string>;

// Three of the five contain "root" in differing case, which lets the tests check that neither
// filter nor sort depends on capitals.
const char* const kSubjects[] = {"alpha root", "Beta CA", "gamma root", "delta", "Epsilon Root CA"};

class FilteredRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sort column and type are static members shared by all models, so without this a test
        // would start with the sort left by the one before.
        test::ResetSortState();
        SetUpCertificateList(list);
        for (const char* subject : kSubjects)
            Add(list, subject);
    }

    // Rows differ in the subject alone. The store name holds "CA", so the filter word "ca" is
    // found in every row whatever its subject.
    static void Add(EnhancedListModel& model, const std::string& subject) {
        CertificateRow row;
        row.storeName = "CA Certificates";
        row.subject = subject;
        row.issuer = "Issuer";
        row.issueDate = "01/15/2020";
        row.expiryDate = "01/14/2030";
        row.textColor = kColorRed;
        row.fingerprint = "feedface";
        AddCertificateToList(model, row);
    }

    // Gives the row in the model, shown or hidden, or -1 if no subject is equal.
    int RowOf(const std::string& subject) const {
        for (int row = 0; row < list.Rows().GetItemCount(); ++row) {
            if (list.Rows().GetItemText(row, COL_SUBJECT) == subject)
                return row;
        }
        return -1;
    }

    // The subjects of the shown rows in order, after checking that every way of reading
    // the shown rows agrees.
    static Texts Shown(const EnhancedListModel& model) {
        Texts subjects;
        for (int i = 0; i < model.ShownCount(); ++i) {
            const int row = model.RowOfShown(i);
            // RowOfShown and ShownIndexOf must undo each other for each shown row.
            EXPECT_EQ(model.ShownIndexOf(row), i);
            subjects.emplace_back(model.Rows().GetItemText(row, COL_SUBJECT));
        }
        // A hidden row has the shown index -1; hidden and shown rows together must make up the
        // whole model, so none is lost or counted twice.
        int hidden = 0;
        for (int row = 0; row < model.Rows().GetItemCount(); ++row)
            hidden += model.ShownIndexOf(row) < 0 ? 1 : 0;
        EXPECT_EQ(hidden + model.ShownCount(), model.Rows().GetItemCount());
        // One past the last shown row is answered with -1.
        EXPECT_EQ(model.RowOfShown(model.ShownCount()), -1);
        Texts visited;
        model.ForEachShownRow([&visited](int, ListRowStore::RowCells cells) {
            visited.emplace_back(cells[COL_SUBJECT]);
        });
        EXPECT_EQ(visited, subjects);
        return subjects;
    }

    EnhancedListModel list;
};

TEST_F(FilteredRowsTest, FilterSortAndClearShowsEveryRowInSortOrder) {
    list.SetFilter("ROOT");
    EXPECT_TRUE(list.HasFilter());
    EXPECT_EQ(Shown(list), (Texts{"alpha root", "gamma root", "Epsilon Root CA"}));

    list.OnColumnClick(COL_SUBJECT); // descending
    EXPECT_EQ(Shown(list), (Texts{"gamma root", "Epsilon Root CA", "alpha root"}));

    // A filter of blanks alone counts as no filter. The rows hidden during the sort come back in
    // sorted order too.
    list.SetFilter(" ");
    EXPECT_FALSE(list.HasFilter());
    EXPECT_EQ(Shown(list),
              (Texts{"gamma root", "Epsilon Root CA", "delta", "Beta CA", "alpha root"}));
}

// The colour and fingerprint cells are hidden: what they hold finds no row.
TEST_F(FilteredRowsTest, HiddenColumnsAreNotSearched) {
    for (const char* text : {"255", "feedface"}) {
        list.SetFilter(text);
        EXPECT_EQ(list.ShownCount(), 0) << text;
    }
    // The words are looked up separately and may be in different cells: "issuer" in the issuer,
    // "2020" in the issue date, "certificates" in the store name.
    list.SetFilter("issuer 2020 certificates");
    EXPECT_EQ(list.ShownCount(), 5);
}

TEST_F(FilteredRowsTest, DeletingAShownOrAHiddenRowKeepsTheOthersShown) {
    list.SetFilter("root");
    // Deleting renumbers the rows behind, so the filter's record of shown rows must move along:
    // "Epsilon Root CA" goes from row 4 to 3 here, and to 2 when the hidden "Beta CA" is deleted.
    ASSERT_TRUE(list.DeleteRow(RowOf("gamma root")));
    EXPECT_EQ(Shown(list), (Texts{"alpha root", "Epsilon Root CA"}));
    ASSERT_TRUE(list.DeleteRow(RowOf("Beta CA")));
    EXPECT_EQ(Shown(list), (Texts{"alpha root", "Epsilon Root CA"}));
    for (int row = 0; row < list.Rows().GetItemCount(); ++row)
        EXPECT_EQ(list.Rows().GetItemData(row), row);
}

TEST_F(FilteredRowsTest, RowsAScanAppendsShowWhenTheyMatchInTheirSortedPlace) {
    list.OnColumnClick(COL_SUBJECT); // descending
    list.SetFilter("root");
    Add(list, "zeta root");
    Add(list, "omega");
    // Appended rows are filtered at once, which keeps "omega" out, but they stay at the end until
    // PlaceAppendedRows moves them.
    EXPECT_EQ(Shown(list), (Texts{"gamma root", "Epsilon Root CA", "alpha root", "zeta root"}));
    list.PlaceAppendedRows();
    EXPECT_EQ(Shown(list), (Texts{"zeta root", "gamma root", "Epsilon Root CA", "alpha root"}));

    // A new scan keeps the filter.
    list.DeleteAllRows();
    EXPECT_EQ(list.ShownCount(), 0);
    Add(list, "new root");
    Add(list, "other");
    EXPECT_EQ(Shown(list), (Texts{"new root"}));
}

// Typing on, deleting back and typing other words, with a sort between: each step shows
// what a filter of the same text over the unfiltered rows shows.
TEST_F(FilteredRowsTest, EachKeystrokeShowsWhatAFullPassShows) {
    // The escapes are the UTF-8 bytes of "Ä" and "ä", so the typing also passes through letters of
    // more than one byte.
    for (const char* subject :
         {"Root CA \xC3\x84pfel", "rooted", "CA root", "caroot", "\xC3\xA4PFEL ca", "Roo"})
        Add(list, subject);
    // This copy never gets a filter itself; it is only copied for each comparison and sorted along
    // with the list.
    EnhancedListModel unfiltered = list;
    // A std::string, so that the comparison in the loop is by characters and not by pointer.
    const std::string sortAfter = "root ca";
    const char* keystrokes[] = {
        "r",      "ro", "roo", "root", "root ",    "root c",    "root ca", "root ca \xC3\xA4",
        "root c", "ro", "roo", "",     "\xC3\x84", "\xC3\xA4p", "ca"};
    const auto expectAFullPass = [&](const char* text) {
        // A fresh copy has no earlier filter to build on, so SetFilter has to look at all rows.
        EnhancedListModel fresh = unfiltered;
        fresh.SetFilter(text);
        EXPECT_EQ(Shown(list), Shown(fresh)) << text;
    };
    for (const char* text : keystrokes) {
        list.SetFilter(text);
        expectAFullPass(text);
        if (text == sortAfter) {
            // The sort state is shared by both models, but each has to sort its own rows; if only
            // one did, the orders would differ and the comparison would fail.
            EnhancedListModel::s_nSortColumn = COL_SUBJECT;
            EnhancedListModel::s_nSortType = SORT_TEXT;
            list.SortRows();
            unfiltered.SortRows();
            // The filter text has not changed since the last check, so this shows that the shown
            // rows follow a sort by themselves.
            expectAFullPass(text);
        }
    }
}

} // namespace
} // namespace brackenfold
