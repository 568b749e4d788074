/*
 * Drives a CShadeButton in a shown wxDialog with hand-made mouse and key events, and checks its
 * hover and pressed states and the commands it sends. The events go straight to the button through
 * ProcessWindowEvent, so the real pointer and keyboard are not needed. Button commands travel up
 * to the dialog, where the fixture stores their ids in clicks. Showing the dialog and moving the
 * focus need the event loop, hence the pumping with time limits.
 */
#include "controls/ShadeButton.h"
#include "gui/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <vector>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;

constexpr int kButtonId = 21;

class ShadeButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent = new wxDialog(nullptr, wxID_ANY, "buttons", wxPoint(50, 50), wxSize(300, 120));
        button = new CShadeButton(parent, kButtonId, "Report...", wxPoint(10, 10), wxSize(106, 32));
        other = new CShadeButton(parent, 23, "Delete", wxPoint(130, 10), wxSize(99, 32));
        parent->Bind(wxEVT_BUTTON,
                     [this](wxCommandEvent& event) { clicks.push_back(event.GetId()); });
        parent->Show();
        test::PumpUntil([&] { return parent->IsShownOnScreen(); }, 2s);
    }
    void TearDown() override {
        // Destroying the dialog deletes both buttons with it. A top-level window is deleted later,
        // from the event loop, so the loop has to run before the fixture that the click handler
        // points to goes away.
        parent->Destroy();
        test::Pump(20ms);
    }

    void Mouse(wxEventType type, wxPoint at = wxPoint(5, 5)) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    void Key(wxEventType type, int code) {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }

    wxDialog* parent = nullptr;
    CShadeButton* button = nullptr;
    CShadeButton* other = nullptr;
    std::vector<int> clicks;
};

TEST_F(ShadeButtonTest, PressAndReleaseInsideSendsTheButtonCommand) {
    Mouse(wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(button->IsHover());
    Mouse(wxEVT_LEFT_DOWN);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_TRUE(clicks.empty());
    Mouse(wxEVT_LEFT_UP);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(clicks, std::vector<int>{kButtonId});

    Mouse(wxEVT_LEFT_DOWN);
    // x = 300 lies beyond the button's width of 106. Such a release drops the click and also ends
    // the hover, with no leave event sent.
    Mouse(wxEVT_LEFT_UP, wxPoint(300, 5)); // dragged off before letting go
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_FALSE(button->IsHover());
}

// Space arms the button on key down and sends the command on key up, while Enter sends it on key
// down.
TEST_F(ShadeButtonTest, SpaceOnReleaseAndEnterActivate) {
    Key(wxEVT_KEY_DOWN, WXK_SPACE);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_TRUE(clicks.empty());
    Key(wxEVT_KEY_UP, WXK_SPACE);
    EXPECT_EQ(clicks.size(), 1u);
    Key(wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_EQ(clicks.size(), 2u);
    Key(wxEVT_KEY_DOWN, 'A');
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ShadeButtonTest, DisabledButtonIgnoresEverything) {
    Mouse(wxEVT_ENTER_WINDOW);
    // Disabling under the pointer has to clear the hover by itself, as no leave event is sent
    // here.
    button->Disable();
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_FALSE(button->IsHover());
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_LEFT_UP);
    Key(wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(button->GetLabel(), "Report...");
    button->Enable();
    Key(wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ShadeButtonTest, TakesFocusAndCanBeTheDefault) {
    EXPECT_TRUE(button->AcceptsFocusFromKeyboard());
    button->SetFocus();
    EXPECT_TRUE(test::PumpUntil([&] { return wxWindow::FindFocus() == button; }, 2s));
    EXPECT_FALSE(button->IsDefault());
    button->SetDefault();
    EXPECT_TRUE(button->IsDefault());
    EXPECT_FALSE(other->IsDefault());
}

} // namespace
} // namespace brackenfold
