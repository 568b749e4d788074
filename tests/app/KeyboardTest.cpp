#include "app/ControlIds.h"
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadeButton.h"
#include "controls/StaticHyperLink.h"
#include "fakes/FakeStoreServices.h"
#include "gui/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <atomic>
#include <memory>
#include <thread>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::FakeStoreServices;
using test::MakeFakeCertificate;
using test::PumpUntil;

const FileTime kNow = CurrentFileTime();
const FileTime kYear = 365LL * 86400 * kTicksPerSecond;

// Stores whose scan waits at each certificate while the gate is shut, so that keys can be
// pressed while the scan runs.
class GatedStoreServices final : public StoreServices {
public:
    GatedStoreServices(std::shared_ptr<FakeStoreServices> stores,
                       std::shared_ptr<std::atomic<bool>> gate)
        : m_stores(std::move(stores)), m_gate(std::move(gate)) {}

    std::unique_ptr<CertStore> OpenSystemStore(std::string_view name) override {
        auto store = m_stores->OpenSystemStore(name);
        if (store == nullptr)
            return store;
        struct Gated final : CertStore {
            std::unique_ptr<CertStore> store;
            std::shared_ptr<std::atomic<bool>> gate;
            bool EnumNext(StoreCertificate& out) override {
                while (!*gate)
                    std::this_thread::sleep_for(1ms);
                return store->EnumNext(out);
            }
            DeleteResult Delete(const StoreCertificate& certificate) override {
                return store->Delete(certificate);
            }
        };
        auto gated = std::make_unique<Gated>();
        gated->store = std::move(store);
        gated->gate = m_gate;
        return gated;
    }

private:
    std::shared_ptr<FakeStoreServices> m_stores;
    std::shared_ptr<std::atomic<bool>> m_gate;
};

// Keys pressed on the keyboard, as a user presses them: the toolkit decides which window
// hears them.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandler([this](wxWindow*, const wxString& text, const wxString&, long) {
            boxes.push_back(text);
            return wxOK;
        });
    }
    void TearDown() override {
        *gate = true;
        SetMessageBoxHandler(nullptr);
        SetUrlOpener(nullptr);
        if (dialog)
            dialog->Destroy();
        test::Pump(20ms);
    }

    void Open(int certificates) {
        for (int i = 0; i < certificates; ++i)
            stores->stores["MY"].push_back(MakeFakeCertificate(
                "Cert " + std::to_string(i), "Issuer", kNow - kYear, kNow + kYear, i));
        dialog = new CHollinDlg(
            [this] {
                ++scans;
                return std::make_unique<GatedStoreServices>(stores, gate);
            },
            UpdateChecker{});
        dialog->Move(0, 0);
        dialog->Show();
        ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }, 2s));
        test::Pump(100ms);
    }

    // Without a window manager the keys go to the window under the pointer: the main
    // window, or a box centred on it.
    void KeyDown(int key, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator keyboard;
        const wxRect rect = dialog->GetScreenRect();
        keyboard.MouseMove(rect.GetPosition() + wxPoint(rect.GetWidth() / 2, rect.GetHeight() / 2));
        keyboard.Char(key, modifiers);
    }
    void Press(int key, int modifiers = wxMOD_NONE) {
        KeyDown(key, modifiers);
        test::Pump(100ms);
    }

    wxDialog* OpenBox() const {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxDialog*>(window);
            if (box != nullptr && box != dialog && box->IsModal() && box->IsShownOnScreen())
                return box;
        }
        return nullptr;
    }

    bool ScanFinished() const {
        return dialog && !dialog->IsScanRunning() && dialog->ScanButton().IsEnabled();
    }

    bool ListHasFocus() const {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus != nullptr &&
               (focus == &dialog->List() || focus->GetParent() == &dialog->List());
    }

    // The windows Tab gives the focus to, from Scan until it comes back to Scan.
    std::vector<const wxWindow*> TabCycle() {
        dialog->ScanButton().SetFocus();
        test::Pump(50ms);
        std::vector<const wxWindow*> cycle;
        for (int i = 0; i < 16; ++i) {
            Press(WXK_TAB);
            const wxWindow* focus = wxWindow::FindFocus();
            if (focus == &dialog->ScanButton())
                break;
            cycle.push_back(focus && focus->GetParent() == &dialog->List() ? &dialog->List()
                                                                           : focus);
        }
        return cycle;
    }

    std::vector<std::string> Subjects() const {
        std::vector<std::string> subjects;
        for (int i = 0; i < dialog->List().GetItemCount(); ++i)
            subjects.push_back(dialog->List().GetItemText(i, COL_SUBJECT).utf8_string());
        return subjects;
    }

    std::shared_ptr<FakeStoreServices> stores = std::make_shared<FakeStoreServices>();
    std::shared_ptr<std::atomic<bool>> gate = std::make_shared<std::atomic<bool>>(true);
    std::atomic<int> scans = 0;
    wxWeakRef<CHollinDlg> dialog;
    std::vector<wxString> boxes;
};

TEST_F(KeyboardTest, EnterScansAgainAfterEveryScanAndEscapeCloses) {
    Open(3);
    for (int scan = 1; scan <= 2; ++scan) {
        Press(WXK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return scans == scan && ScanFinished(); }));
        EXPECT_EQ(wxWindow::FindFocus(), &dialog->ScanButton());
    }
    Press(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !dialog; }, 2s));
}

TEST_F(KeyboardTest, EnterScansAgainAfterTheNoCertificateBox) {
    SetMessageBoxHandler(nullptr);
    Open(0);
    // The box runs its own loop until it is answered: Enter on its OK, from inside.
    int answered = 0;
    wxTimer answer;
    answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (OpenBox() == nullptr)
            return;
        ++answered;
        KeyDown(WXK_RETURN);
    });
    answer.Start(200);
    for (int scan = 1; scan <= 2; ++scan) {
        Press(WXK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return scans == scan && ScanFinished(); }));
        EXPECT_EQ(answered, scan);
        EXPECT_EQ(wxWindow::FindFocus(), &dialog->ScanButton());
    }
    answer.Stop();
    Press(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !dialog; }, 2s));
}

TEST_F(KeyboardTest, WhileScanningKeysStillReachTheWindow) {
    Open(3);
    *gate = false;
    Press(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsScanRunning(); }));
    EXPECT_FALSE(dialog->ScanButton().IsEnabled());
    Press(WXK_RETURN); // Scan is disabled: no second scan
    EXPECT_EQ(scans, 1);
    Press(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !dialog; }, 2s));
}

TEST_F(KeyboardTest, ScanLeavesTheFocusWhereTheUserMovedItMeanwhile) {
    Open(3);
    *gate = false;
    Press(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsScanRunning(); }));
    Press(WXK_TAB); // from the window, which holds the focus while Scan is disabled
    const wxWindow* moved = wxWindow::FindFocus();
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, dialog.get());
    EXPECT_NE(moved, &dialog->ScanButton());
    *gate = true;
    ASSERT_TRUE(PumpUntil([&] { return ScanFinished(); }));
    test::Pump(100ms);
    EXPECT_EQ(wxWindow::FindFocus(), moved);
}

TEST_F(KeyboardTest, DownSelectsTheFirstRowAndDeleteDeletesIt) {
    Open(3);
    dialog->OnBnClickedButtonScan();
    ASSERT_TRUE(PumpUntil([&] { return ScanFinished(); }));
    dialog->List().SetFocus();
    Press(WXK_DOWN);
    EXPECT_EQ(dialog->List().GetFirstSelectedRow(), 0);
    EXPECT_TRUE(dialog->DeleteButton().IsEnabled());

    Press(WXK_DOWN); // from a selection, Down moves on as before
    EXPECT_EQ(dialog->List().GetFirstSelectedRow(), 1);
    EXPECT_EQ(dialog->List().GetSelectedItemCount(), 1);

    Press(WXK_DELETE);
    EXPECT_TRUE(dialog->IsRemovingRow());
    ASSERT_TRUE(PumpUntil([&] { return !dialog->IsRemovingRow(); }, 3s));
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Cert 0", "Cert 2"}));
    EXPECT_EQ(stores->stores["MY"].size(), 2u);

    // Delete does nothing while the Delete button may not be pressed.
    ASSERT_EQ(dialog->List().GetFirstSelectedRow(), 1);
    dialog->DeleteButton().Disable();
    Press(WXK_DELETE);
    EXPECT_FALSE(dialog->IsRemovingRow());
    EXPECT_EQ(dialog->List().GetItemCount(), 2);
    EXPECT_TRUE(boxes.empty());
}

// Every control that does something is reached with Tab, in the window's order: the list
// while it shows rows (with none it would show no focus), each link that shows text, and
// the buttons that are enabled.
TEST_F(KeyboardTest, TabReachesEveryControlThatActs) {
    Open(2);
    std::vector<const wxWindow*> expected{&dialog->List(), &dialog->EnterpriseLink(),
                                          &dialog->HelpLink(), &dialog->AboutLink()};
    EXPECT_EQ(TabCycle(), expected);

    Press(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return ScanFinished() && dialog->List().GetItemCount() == 2; }));
    dialog->List().SelectRow(0, true);
    dialog->ShowNewVersionNotice("New Version 9.9 available");
    test::Pump(100ms);
    expected.insert(expected.end(),
                    {&dialog->NewVersionLink(), &dialog->ReportButton(), &dialog->DeleteButton()});
    EXPECT_EQ(TabCycle(), expected);

    dialog->List().SetFilter("no such certificate");
    expected.erase(expected.begin());
    expected.pop_back(); // nothing selected, nothing to delete
    test::Pump(100ms);
    EXPECT_EQ(TabCycle(), expected);
}

// Enter and Space on a focused link do what a click does; Enter elsewhere still scans.
TEST_F(KeyboardTest, EnterOrSpaceOnALinkClicksIt) {
    std::vector<std::string> opened;
    SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    Open(1);
    for (const int key : {WXK_RETURN, WXK_SPACE}) {
        dialog->EnterpriseLink().SetFocus();
        test::Pump(50ms);
        Press(key);
        EXPECT_EQ(scans, 0);
    }
    ASSERT_EQ(opened.size(), 2U);
    EXPECT_EQ(opened[0], dialog->EnterpriseLink().GetURL().utf8_string());
}

// The list's context menu sorts as a click on a header does, for those without a mouse.
TEST_F(KeyboardTest, TheContextMenuSortsAsTheHeaderDoes) {
    Open(3);
    Press(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return ScanFinished() && dialog->List().GetItemCount() == 3; }));
    const auto sortBySubject = [&] {
        wxCommandEvent command(wxEVT_MENU, ids::kSortByFirstCommand + COL_SUBJECT);
        dialog->ProcessWindowEvent(command);
        test::Pump(50ms);
    };
    const std::vector<std::string> ascending{"Cert 0", "Cert 1", "Cert 2"};
    const std::vector<std::string> descending{"Cert 2", "Cert 1", "Cert 0"};
    std::vector<bool> directions;
    for (int i = 0; i < 2; ++i) {
        sortBySubject();
        directions.push_back(dialog->List().IsAscendingSortIndicator());
        EXPECT_EQ(dialog->List().GetSortIndicator(), COL_SUBJECT);
        EXPECT_EQ(Subjects(), directions.back() ? ascending : descending);
    }
    EXPECT_NE(directions[0], directions[1]);
}

} // namespace
} // namespace brackenfold
