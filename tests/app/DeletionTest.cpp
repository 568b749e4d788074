/*
 * Drives the main window's Delete button over fake certificate stores and checks the list, the
 * stores and the message boxes afterwards. The window reaches the stores through SharedStores, so
 * a test can change them after the scan and see how the window copes. Message boxes are collected
 * in boxes instead of being shown. A deletion goes on after the button press while its row
 * flashes, so tests pump events until IsRemovingRow turns false before they check the outcome.
 */
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "controls/EnhancedListCtrl.h"
#include "fakes/FakeStoreServices.h"
#include "gui/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::FakeStoreServices;
using test::MakeFakeCertificate;
using test::PumpUntil;

const FileTime kNow = CurrentFileTime();
// The LL keeps the product in 64 bits: 365 * 86,400 is already 31,536,000 before the ticks are
// multiplied in.
const FileTime kYear = 365LL * 86400 * kTicksPerSecond;

// Every scan and deletion of the window sees the same stores.
class SharedStores final : public StoreServices {
public:
    // The window's factory has to return a unique_ptr, so each call gets a thin wrapper of its own
    // around the one shared set of stores.
    explicit SharedStores(std::shared_ptr<FakeStoreServices> stores)
        : m_stores(std::move(stores)) {}
    std::unique_ptr<CertStore> OpenSystemStore(std::string_view name) override {
        return m_stores->OpenSystemStore(name);
    }

private:
    std::shared_ptr<FakeStoreServices> m_stores;
};

class DeletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandler([this](wxWindow*, const wxString& text, const wxString&, long style) {
            // The style is kept with the text so that tests can tell an information box from an
            // error box.
            boxes.emplace_back(text, style);
            return wxOK;
        });
        // The subjects run from Cert 0 to Cert 2, and the tests count on a scan listing them in
        // that order, so that row and number agree.
        for (int i = 0; i < 3; ++i)
            stores->stores["MY"].push_back(MakeFakeCertificate(
                "Cert " + std::to_string(i), "Issuer", kNow - kYear, kNow + kYear, i));
    }
    void TearDown() override {
        // The handler captures the fixture, so it must go before the fixture does. Destroy only
        // schedules the deletion of a top-level window; the pumping below lets it happen while the
        // stores still exist.
        SetMessageBoxHandler(nullptr);
        if (dialog)
            dialog->Destroy();
        test::Pump(20ms);
    }

    void OpenAndScan() {
        dialog = new CHollinDlg([s = stores] { return std::make_unique<SharedStores>(s); },
                                UpdateChecker{});
        dialog->Show();
        dialog->OnBnClickedButtonScan();
        // A failed ASSERT here ends only this helper, and the calling test goes on.
        ASSERT_TRUE(PumpUntil(
            [&] { return !dialog->IsScanRunning() && dialog->ScanButton().IsEnabled(); }));
    }

    void Select(int row) {
        dialog->List().SelectRow(row, true);
        // The handler is called directly, so the buttons follow the selection without relying on
        // an event from the list.
        dialog->OnLvnItemchangedCertList();
    }

    // Deletes the selected row and waits for the flash to end.
    void DeleteSelected() {
        dialog->OnBnClickedButtonDelete();
        // The condition holds at once when no removal is under way.
        PumpUntil([&] { return !dialog->IsRemovingRow(); }, 3s);
    }

    std::vector<std::string> Subjects() {
        std::vector<std::string> subjects;
        for (int i = 0; i < dialog->List().GetItemCount(); ++i)
            subjects.push_back(dialog->List().GetItemText(i, 1).utf8_string());
        return subjects;
    }

    std::shared_ptr<FakeStoreServices> stores = std::make_shared<FakeStoreServices>();
    wxWeakRef<CHollinDlg> dialog;
    std::vector<std::pair<wxString, long>> boxes;
};

// Before a scan the list holds one blank row. Selecting it enables Delete, yet pressing the button
// must remove nothing, show no box and leave all three certificates stored.
TEST_F(DeletionTest, BlankStartRowDoesNothing) {
    dialog =
        new CHollinDlg([s = stores] { return std::make_unique<SharedStores>(s); }, UpdateChecker{});
    dialog->Show();
    Select(0);
    EXPECT_TRUE(dialog->DeleteButton().IsEnabled());
    DeleteSelected();
    EXPECT_EQ(dialog->List().GetItemCount(), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(stores->stores["MY"].size(), 3u);
}

TEST_F(DeletionTest, MiddleRowFlashesGoesAndTheNextRowIsSelected) {
    OpenAndScan();
    EXPECT_FALSE(dialog->DeleteButton().IsEnabled());
    Select(1);
    EXPECT_TRUE(dialog->DeleteButton().IsEnabled());
    dialog->OnBnClickedButtonDelete();
    ASSERT_TRUE(dialog->IsRemovingRow());
    // The colours and the disabled button belong to the flash, so they are checked before any
    // events are pumped.
    int text = 0, back = 0;
    dialog->List().Model().GetRowColors(1, &text, &back);
    EXPECT_EQ(text, 0);
    EXPECT_EQ(back, 255);
    EXPECT_FALSE(dialog->DeleteButton().IsEnabled());
    dialog->OnBnClickedButtonDelete(); // a second press during the flash does nothing
    ASSERT_TRUE(PumpUntil([&] { return !dialog->IsRemovingRow(); }, 3s));

    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Cert 0", "Cert 2"}));
    // Two left of three also shows that the second press deleted nothing more.
    EXPECT_EQ(stores->stores["MY"].size(), 2u);
    // Cert 2 has moved up from row 2 to row 1, the place of the deleted row, and is selected
    // there.
    EXPECT_EQ(dialog->List().GetFirstSelectedRow(), 1);
    EXPECT_TRUE(dialog->DeleteButton().IsEnabled());
    // The item data must run 0, 1 again, with no gap where the deleted row was.
    for (int i = 0; i < dialog->List().GetItemCount(); ++i)
        EXPECT_EQ(dialog->List().Model().Rows().GetItemData(i), i);
}

TEST_F(DeletionTest, LastRowSelectsTheNewLastAndTheOnlyRowLeavesAnEmptyList) {
    OpenAndScan();
    Select(2);
    DeleteSelected();
    EXPECT_EQ(dialog->List().GetFirstSelectedRow(), 1);
    // Cert 0 and Cert 1 are left. Cutting both the store and the list down to Cert 0 by hand sets
    // up the deletion of an only row.
    stores->stores["MY"].resize(1);
    dialog->List().DeleteRow(1);
    Select(0);
    DeleteSelected();
    EXPECT_EQ(dialog->List().GetItemCount(), 0);
    EXPECT_FALSE(dialog->DeleteButton().IsEnabled());
    EXPECT_TRUE(dialog->ReportButton().IsEnabled());
}

TEST_F(DeletionTest, CertificateGoneOrRefusedKeepsTheRowAndSaysWhy) {
    OpenAndScan();
    // Only the store loses Cert 0; the list still shows it in row 0, so the deletion finds nothing
    // to delete.
    stores->stores["MY"].erase(stores->stores["MY"].begin());
    Select(0);
    DeleteSelected();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Specified Certificate is no longer present in the System Store");
    EXPECT_TRUE(boxes[0].second & wxICON_INFORMATION);
    EXPECT_EQ(dialog->List().GetItemCount(), 3);

    stores->refuseDeletes = true;
    Select(1);
    DeleteSelected();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].first,
              "Failed to delete the selected certficate due to insufficient permissions");
    EXPECT_TRUE(boxes[1].second & wxICON_ERROR);
    EXPECT_EQ(dialog->List().GetItemCount(), 3);

    // The operating system's anchors are never changed here, whatever the permissions.
    stores->refuseDeletes = false;
    // Since Cert 0 was erased above, index 1 in the store is Cert 2, which the list still shows in
    // row 2.
    stores->stores["MY"][1].location.readOnly = true;
    Select(2);
    DeleteSelected();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].first, "This certificate belongs to the operating system's trust anchors "
                              "and cannot be deleted here.");
    EXPECT_TRUE(boxes[2].second & wxICON_ERROR);
    EXPECT_EQ(dialog->List().GetItemCount(), 3);
}

TEST_F(DeletionTest, TheFlashedRowIsRemovedEvenWhenRowsMoveMeanwhile) {
    OpenAndScan();
    Select(0);
    dialog->OnBnClickedButtonDelete();
    ASSERT_TRUE(dialog->IsRemovingRow());
    // Rows move under the flash: reverse them.
    const std::vector<int> reversed{2, 1, 0};
    // Cert 0, still flashing, moves from row 0 to row 2. Had the window remembered the row number,
    // Cert 2 would go and Cert 1 and Cert 0 would stay.
    dialog->List().Model().Rows().ApplyOrder(reversed);
    ASSERT_TRUE(PumpUntil([&] { return !dialog->IsRemovingRow(); }, 3s));
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Cert 2", "Cert 1"}));
}

} // namespace
} // namespace brackenfold
