/*
 * Runs the main window against the certificate stores of Windows itself. The fixture puts two
 * certificates into the stores before the window opens, and the tests then call the window's
 * handlers or send it Win32 messages. Results are checked in the list and, after a deletion, in
 * the stores too. Message boxes are recorded and answered at once, so none can hold up a test.
 */
#include "app/AboutDlg.h"
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "certstore/windows/CryptoApiStoreServices.h"
#include "controls/EnhancedListCtrl.h"
#include "gui/GuiTest.h"
#include "util/PlatformTestStores.h"
#include "util/TestCerts.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/weakref.h>

#include <string>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::PumpUntil;

// The main window over the current user's own stores, which hold the test's certificates
// beside everything else they have.
class WindowsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandler([this](wxWindow*, const wxString& text, const wxString&, long) {
            boxes.push_back(text);
            return wxOK;
        });
        // A failed assertion here skips the test body, but TearDown still runs, with the dialog
        // reference null; that is why it tests the reference before destroying.
        ASSERT_TRUE(stores.Add("MY", mine));
        ASSERT_TRUE(stores.Add("Disallowed", untrusted));
        dialog = new CHollinDlg([] { return std::make_unique<CryptoApiStoreServices>(); },
                                UpdateChecker{});
        dialog->Show();
    }
    void TearDown() override {
        // The handler captures the fixture, so it must be gone before the fixture is.
        SetMessageBoxHandler(nullptr);
        if (dialog)
            dialog->Destroy();
        test::Pump(20ms);
    }

    bool Scan() {
        dialog->OnBnClickedButtonScan();
        // The scan counts as finished only when it has stopped running and its button is enabled
        // again; false means that 30 s were not enough.
        return PumpUntil(
            [&] { return !dialog->IsScanRunning() && dialog->ScanButton().IsEnabled(); }, 30s);
    }

    // Gives the first match in the subject column, or -1. A row number holds only until the list
    // changes, so look it up again after a deletion.
    int RowOf(const std::string& subject) {
        for (int i = 0; i < dialog->List().GetItemCount(); ++i) {
            if (dialog->List().GetItemText(i, 1).utf8_string() == subject)
                return i;
        }
        return -1;
    }

    std::string Store(int row) { return dialog->List().GetItemText(row, 0).utf8_string(); }

    test::PlatformTestStores stores;
    const std::string mine = test::MakeCertDer(test::CertNamed("Bracken window mine"));
    const std::string untrusted = test::MakeCertDer(test::CertNamed("Bracken window untrusted"));
    wxWeakRef<CHollinDlg> dialog;
    std::vector<wxString> boxes;
};

TEST_F(WindowsWindow, ScansTheSystemStoresAndDeletesFromThem) {
    ASSERT_TRUE(Scan());
    const int row = RowOf("Bracken window mine");
    ASSERT_GE(row, 0);
    EXPECT_EQ(Store(row), "Private Certificates");
    ASSERT_GE(RowOf("Bracken window untrusted"), 0);
    EXPECT_EQ(Store(RowOf("Bracken window untrusted")), "Untrusted Certificates");
    // Which root certificates exist depends on the machine, so one row from that store is enough.
    bool rootShown = false;
    for (int i = 0; i < dialog->List().GetItemCount(); ++i)
        rootShown = rootShown || Store(i) == "Root Certificates";
    EXPECT_TRUE(rootShown);

    const int before = dialog->List().GetItemCount();
    dialog->List().SelectRow(row, true);
    dialog->OnLvnItemchangedCertList();
    dialog->OnBnClickedButtonDelete();
    // The removal may still be under way when the click handler returns; the list and the stores
    // are compared only after it ends.
    ASSERT_TRUE(PumpUntil([&] { return !dialog->IsRemovingRow(); }, 3s));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog->List().GetItemCount(), before - 1);
    EXPECT_LT(RowOf("Bracken window mine"), 0);
    // The list could drop a row that the store still holds, so the store itself is asked, and the
    // other certificate must have survived.
    EXPECT_FALSE(stores.Holds("MY", mine));
    EXPECT_TRUE(stores.Holds("Disallowed", untrusted));
}

// The system menu ends in a separator and the About item, whose command opens About.
TEST_F(WindowsWindow, SystemMenuOpensAbout) {
    // FALSE asks for the window's own menu as it stands; TRUE would reset it to the standard one
    // and lose the About item.
    HMENU menu = ::GetSystemMenu(static_cast<HWND>(dialog->GetHWND()), FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&About Brackenfold");
    // Windows uses the low four bits of a WM_SYSCOMMAND code itself, so an own item needs a
    // multiple of 16, below the system's codes from 0xF000.
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), 16u);
    EXPECT_EQ(::GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);

    bool aboutShown = false;
    // Queued before the message is sent, because SendMessage does not return while About is modal.
    // The callback runs inside that modal loop and ends it; without it the test would hang.
    wxTheApp->CallAfter([&] {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* about = dynamic_cast<CAboutDlg*>(window)) {
                aboutShown = about->IsModal();
                about->EndModal(wxID_OK);
            }
        }
    });
    ::SendMessageW(static_cast<HWND>(dialog->GetHWND()), WM_SYSCOMMAND, 16, 0);
    EXPECT_TRUE(aboutShown);
}

} // namespace
} // namespace brackenfold
