// The main window as a screen reader sees it on Windows: every answer comes through the
// window's accessible object, as another program asks for it, never from our classes.
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "certstore/CertState.h"
#include "certstore/windows/CryptoApiStoreServices.h"
#include "common/WideText.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/StaticHyperLink.h"
#include "gui/GuiTest.h"
#include "util/PlatformTestStores.h"
#include "util/TestCerts.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <brackenfold/BuildSettings.h>
#include <gtest/gtest.h>
#include <memory>
#include <oleacc.h>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::PumpUntil;

bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

struct Releaser {
    void operator()(IAccessible* object) const { object->Release(); }
};
using AccessiblePtr = std::unique_ptr<IAccessible, Releaser>;

// What another program gets for the window's client area.
AccessiblePtr AccessibleOf(const wxWindow& window) {
    IAccessible* object = nullptr;
    if (AccessibleObjectFromWindow(static_cast<HWND>(window.GetHWND()), OBJID_CLIENT,
                                   IID_IAccessible, reinterpret_cast<void**>(&object)) != S_OK)
        return nullptr;
    return AccessiblePtr(object);
}

VARIANT Child(LONG id = CHILDID_SELF) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// A text property: its value, or nothing when the object has none or refuses.
using TextGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
std::string Text(IAccessible& object, TextGetter getter, LONG id = CHILDID_SELF) {
    BSTR text = nullptr;
    if ((object.*getter)(Child(id), &text) != S_OK || !text)
        return {};
    std::string result = WideToUtf8(std::wstring_view(text, SysStringLen(text)));
    SysFreeString(text);
    return result;
}

LONG Number(IAccessible& object,
            HRESULT (STDMETHODCALLTYPE IAccessible::*getter)(VARIANT, VARIANT*)) {
    VARIANT value;
    VariantInit(&value);
    if ((object.*getter)(Child(), &value) != S_OK || value.vt != VT_I4)
        return -1;
    return value.lVal;
}

LONG Role(IAccessible& object) {
    return Number(object, &IAccessible::get_accRole);
}

LONG State(IAccessible& object) {
    return Number(object, &IAccessible::get_accState);
}

// The main window over the current user's own stores, which hold the test's certificate
// beside everything else they have; links open nothing.
class WindowsAccessible : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandler(
            [](wxWindow*, const wxString&, const wxString&, long) { return wxOK; });
        SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
        ASSERT_TRUE(stores.Add("MY", mine));
        dialog = new CHollinDlg([] { return std::make_unique<CryptoApiStoreServices>(); },
                                UpdateChecker{});
        dialog->Show();
        test::Pump(50ms);
    }
    void TearDown() override {
        SetUrlOpener(nullptr);
        SetMessageBoxHandler(nullptr);
        if (dialog)
            dialog->Destroy();
        test::Pump(20ms);
    }

    int RowOf(const std::string& subject) {
        for (int i = 0; i < dialog->List().GetItemCount(); ++i) {
            if (dialog->List().GetItemText(i, 1).utf8_string() == subject)
                return i;
        }
        return -1;
    }

    test::PlatformTestStores stores;
    const test::CertSpec mineRecipe = test::CertNamed("Bracken accessible mine");
    const std::string mine = test::MakeCertDer(mineRecipe);
    wxWeakRef<CHollinDlg> dialog;
    std::vector<std::string> opened;
};

// Each painted control says what it is as Windows' own button or link does; one that is
// disabled says so, and its tooltip is its description.
TEST_F(WindowsAccessible, PaintedControlsAnswerAsNativeOnes) {
    struct Case {
        const char* what;
        wxWindow& control;
        LONG role;
        const char* name;
        const char* description;
        const char* action;
    };
    const Case cases[] = {
        {"Scan", dialog->ScanButton(), ROLE_SYSTEM_PUSHBUTTON, "Scan Cert Store",
         "Click here to list all SSL Certificates from system store", "Press"},
        {"Report, disabled", dialog->ReportButton(), ROLE_SYSTEM_PUSHBUTTON, "Report...",
         "Export the SSL certificate list to HTML/XML/TEXT file", "Press"},
        {"Help", dialog->HelpLink(), ROLE_SYSTEM_LINK, "Show Help", "Get more help on Brackenfold",
         "Jump"},
        {"About, no tooltip", dialog->AboutLink(), ROLE_SYSTEM_LINK, "About", "", "Jump"},
    };
    ASSERT_FALSE(dialog->ReportButton().IsEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AccessiblePtr object = AccessibleOf(c.control);
        ASSERT_TRUE(object);
        EXPECT_EQ(Role(*object), c.role);
        EXPECT_EQ(Text(*object, &IAccessible::get_accName), c.name);
        EXPECT_EQ(Text(*object, &IAccessible::get_accDescription), c.description);
        EXPECT_EQ(Text(*object, &IAccessible::get_accDefaultAction), c.action);
        const LONG state = State(*object);
        EXPECT_EQ((state & STATE_SYSTEM_UNAVAILABLE) != 0, !c.control.IsEnabled());
        EXPECT_EQ((state & STATE_SYSTEM_FOCUSED) != 0, c.control.HasFocus());
        EXPECT_NE(state & STATE_SYSTEM_FOCUSABLE, 0);
        LONG x = 0, y = 0, width = 0, height = 0;
        ASSERT_EQ(object->accLocation(&x, &y, &width, &height, Child()), S_OK);
        EXPECT_EQ(wxRect(x, y, width, height), c.control.GetScreenRect());
    }
}

// The banner shows its name only in pixels, and the search field only as a hint that typing
// takes away: each is named for a screen reader.
TEST_F(WindowsAccessible, ControlsWithoutTextOfTheirOwnAreNamed) {
    const std::pair<wxWindow*, const char*> cases[] = {
        {&dialog->Banner(), "Brackenfold - Certificate store viewer"},
        {&dialog->SearchField(), "Search"},
    };
    for (const auto& [control, name] : cases) {
        SCOPED_TRACE(name);
        const AccessiblePtr object = AccessibleOf(*control);
        ASSERT_TRUE(object);
        EXPECT_EQ(Text(*object, &IAccessible::get_accName), name);
    }
}

// The action runs after the call returns, as the click would; disabled, the control
// refuses it and says why.
TEST_F(WindowsAccessible, LinkJumpsThroughItsActionUnlessDisabled) {
    const AccessiblePtr help = AccessibleOf(dialog->HelpLink());
    ASSERT_TRUE(help);
    ASSERT_EQ(help->accDoDefaultAction(Child()), S_OK);
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }, 3s));
    EXPECT_EQ(opened, std::vector<std::string>{settings::kProductUrl});

    dialog->HelpLink().Disable();
    EXPECT_NE(State(*help) & STATE_SYSTEM_UNAVAILABLE, 0);
    EXPECT_NE(help->accDoDefaultAction(Child()), S_OK);
    test::Pump(50ms);
    EXPECT_EQ(opened.size(), 1u);
}

// Scan pressed through its action lists the stores; the native list shows the rows, each
// described by its certificate's state in words.
TEST_F(WindowsAccessible, ScanThroughItsActionThenRowsTellTheirState) {
    const AccessiblePtr scan = AccessibleOf(dialog->ScanButton());
    ASSERT_TRUE(scan);
    ASSERT_EQ(scan->accDoDefaultAction(Child()), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return RowOf("Bracken accessible mine") >= 0; }, 30s));
    ASSERT_TRUE(PumpUntil(
        [&] { return !dialog->IsScanRunning() && dialog->ScanButton().IsEnabled(); }, 30s));

    const AccessiblePtr list = AccessibleOf(dialog->List());
    ASSERT_TRUE(list);
    EXPECT_EQ(Text(*list, &IAccessible::get_accName), "Certificates");
    const int row = RowOf("Bracken accessible mine");
    const auto time = [](const test::CalendarTime& t) {
        return FileTimeFromCivil(t.year, t.month, t.day, t.hour, t.minute, t.second);
    };
    const std::string state =
        StateInWords(CurrentFileTime(), time(mineRecipe.notBefore), time(mineRecipe.notAfter));
    const std::string description = Text(*list, &IAccessible::get_accDescription, row + 1);
    EXPECT_EQ(description.substr(0, state.size()), state) << description;
    const LONG rows = dialog->List().GetItemCount();
    EXPECT_EQ(Text(*list, &IAccessible::get_accDescription, rows + 1), "");

    // The rest is the list view's own.
    LONG children = 0;
    ASSERT_EQ(list->get_accChildCount(&children), S_OK);
    if (Role(*list) != ROLE_SYSTEM_LIST && RunningUnderWine())
        GTEST_SKIP() << "Wine's standard object of a list view is a plain client (role "
                     << Role(*list) << ") without rows (" << children << " children)";
    EXPECT_EQ(Role(*list), ROLE_SYSTEM_LIST);
    EXPECT_GE(children, rows);
    EXPECT_EQ(Text(*list, &IAccessible::get_accName, row + 1),
              dialog->List().GetItemText(row, 0).utf8_string());
}

// Tab, as Windows delivers it to the focused control, goes round every button and every link
// that shows text.
TEST_F(WindowsAccessible, TabReachesThePaintedControls) {
    dialog->ReportButton().Enable();
    dialog->DeleteButton().Enable();
    dialog->ScanButton().SetFocus();
    std::set<wxWindow*> reached;
    for (int press = 0; press < 20; ++press) {
        const HWND focus = ::GetFocus();
        ::PostMessageW(focus, WM_KEYDOWN, VK_TAB, 0x000F0001);
        ::PostMessageW(focus, WM_KEYUP, VK_TAB, 0xC00F0001);
        test::Pump(20ms);
        reached.insert(wxWindow::FindFocus());
    }
    const std::pair<const char*, wxWindow*> controls[] = {
        {"Scan", &dialog->ScanButton()},     {"Report", &dialog->ReportButton()},
        {"Delete", &dialog->DeleteButton()}, {"Help", &dialog->HelpLink()},
        {"About", &dialog->AboutLink()},     {"Enterprise", &dialog->EnterpriseLink()},
    };
    for (const auto& [name, control] : controls)
        EXPECT_EQ(reached.count(control), 1u) << name;
    EXPECT_EQ(reached.count(&dialog->NewVersionLink()), 0u) << "the empty link";
}

} // namespace
} // namespace brackenfold
