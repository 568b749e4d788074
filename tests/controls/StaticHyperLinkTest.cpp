/*
 * Puts one link into a real, shown dialog and feeds it mouse events made by hand, then checks its
 * colours, fonts, tooltip text and focus frame. What a click leads to ends up in one of two
 * vectors: addresses handed to the URL opener go to opened, notifications to the parent go to
 * notified. The opener is global state that points into the fixture, so it is set before the link
 * exists and cleared after the dialog has gone. The focus test also reads pixels from the dialog,
 * which is why it has to be on screen.
 */
#include "controls/StaticHyperLink.h"
#include "gui/Capture.h"
#include "gui/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;

constexpr int kLinkId = 1019;
const wxColour kDefaultLink(40, 40, 40);
const wxColour kDefaultHover(255, 0, 0);

class StaticHyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda holds the fixture's address, so it must not outlast the test; TearDown
        // replaces it.
        SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
        parent = new wxDialog(nullptr, wxID_ANY, "links", wxPoint(50, 50), wxSize(300, 120));
        // Set before the link is created, because the font test expects the link to take its 9
        // points from here.
        parent->SetFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS));
        link = new CStaticHyperLink(parent, kLinkId, "About", wxPoint(10, 10), wxSize(120, 20));
        // A dialog stretches a lone child over its whole client area; this one stays put.
        new wxStaticText(parent, wxID_ANY, "neighbour", wxPoint(10, 80));
        // The int of the event carries the link's id, so one click in notify mode leaves exactly
        // kLinkId in the vector.
        parent->Bind(wxEVT_HYPERLINK_NOTIFY, [this](wxCommandEvent& event) {
            notified.push_back(event.GetInt());
            EXPECT_EQ(event.GetId(), kLinkId);
        });
        parent->Show();
        test::PumpUntil([&] { return parent->IsShownOnScreen(); }, 2s);
    }
    void TearDown() override {
        // A top-level window is deleted later, from the event loop, so the pump lets that happen
        // while the opener and the vectors still exist. The children go with the dialog.
        parent->Destroy();
        test::Pump(20ms);
        SetUrlOpener(nullptr);
    }

    // The event is handled before this returns, so a test can check the result without pumping.
    // The default point lies inside the 120 by 20 link.
    void Send(wxEventType type, wxPoint at = wxPoint(5, 5)) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(link);
        link->ProcessWindowEvent(event);
    }

    wxDialog* parent = nullptr;
    CStaticHyperLink* link = nullptr;
    std::vector<std::string> opened;
    std::vector<int> notified;
};

TEST_F(StaticHyperLinkTest, HoverStateIsEnteredAndLeftOncePerPass) {
    EXPECT_EQ(link->GetForegroundColour(), kDefaultLink);
    EXPECT_EQ(link->GetHoverColor(), kDefaultHover);
    Send(wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(link->IsHover());
    EXPECT_EQ(link->GetForegroundColour(), kDefaultHover);
    // Movement and a second enter must not stack up: the single leave below ends the hover.
    Send(wxEVT_MOTION);
    Send(wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(link->IsHover());
    Send(wxEVT_LEAVE_WINDOW);
    EXPECT_FALSE(link->IsHover());
    EXPECT_EQ(link->GetForegroundColour(), kDefaultLink);

    // Equal colours: no visible change, but the state still moves.
    link->SetHoverColor(kDefaultLink);
    Send(wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(link->IsHover());
    EXPECT_EQ(link->GetForegroundColour(), kDefaultLink);
}

TEST_F(StaticHyperLinkTest, NotifyModeTellsTheParentAndOpensNothing) {
    // With an address set as well, the empty opened list shows that notify mode wins over it.
    link->SetURL("http://example.invalid/");
    link->SetNotifyParent();
    Send(wxEVT_LEFT_UP);
    EXPECT_EQ(notified, std::vector<int>{kLinkId});
    EXPECT_TRUE(opened.empty());
    Send(wxEVT_LEFT_UP, wxPoint(500, 5)); // released outside the link
    EXPECT_EQ(notified.size(), 1u);
}

// The update notice line is empty until a new version shows up, yet it stays a link.
TEST_F(StaticHyperLinkTest, EmptyLinkOpensItsAddressOverItsWholeRectangle) {
    link->SetLabel("");
    link->SetURL("http://www.brackenfold.example/a b?c=\"d\"");
    EXPECT_EQ(link->GetSize(), wxSize(120, 20));
    // Far from where a short label would be, but still inside 120 by 20.
    Send(wxEVT_LEFT_UP, wxPoint(110, 15));
    ASSERT_EQ(opened.size(), 1u);
    // The space and the quotes arrive as given, with no escaping on the way.
    EXPECT_EQ(opened[0], "http://www.brackenfold.example/a b?c=\"d\"");
    EXPECT_TRUE(notified.empty());
}

TEST_F(StaticHyperLinkTest, ToolTipTextNeedsEnablingFirst) {
    link->SetToolTipText("too early");
    EXPECT_TRUE(link->GetToolTipText().empty());
    link->EnableToolTip();
    link->SetToolTipText("Get more help on Brackenfold");
    EXPECT_EQ(link->GetToolTipText(), "Get more help on Brackenfold");
}

TEST_F(StaticHyperLinkTest, UnderlinedUntilTheOwnerGivesAFont) {
    EXPECT_TRUE(link->GetFont().GetUnderlined());
    EXPECT_EQ(link->GetFont().GetPointSize(), 9);
    // A font from the owner replaces the default one whole, underline included; the constructor
    // argument below follows the same rule.
    link->SetFont(wxFontInfo(10).Bold());
    EXPECT_FALSE(link->GetFont().GetUnderlined());
    EXPECT_EQ(link->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);

    const wxFont given(wxFontInfo(9).Family(wxFONTFAMILY_SWISS).Bold());
    const auto* born =
        new CStaticHyperLink(parent, wxID_ANY, "Help", wxPoint(10, 40), wxSize(120, 20), given);
    EXPECT_EQ(born->GetFont(), given);
    EXPECT_FALSE(born->GetFont().GetUnderlined());
}

// The keyboard reaches a link only while it shows text, and its focus shows as a frame
// around the text, gone again with the focus.
TEST_F(StaticHyperLinkTest, TakesTheFocusWithTextAndShowsIt) {
    auto* empty = new CStaticHyperLink(parent, wxID_ANY, "", wxPoint(10, 40), wxSize(120, 20));
    EXPECT_FALSE(empty->AcceptsFocus());
    empty->SetLabel("New Version");
    EXPECT_TRUE(empty->AcceptsFocus());
    ASSERT_TRUE(link->AcceptsFocusFromKeyboard());

    const wxRect around = link->GetRect();
    // Counts the pixels in the link's rectangle that differ from the background. The background is
    // sampled at the rectangle's last pixel, (129, 29) for this link, which the short text and its
    // frame must leave free. The pump gives the focus change time to be painted.
    const auto inked = [&] {
        test::Pump(100ms);
        const wxImage shot = test::CaptureClient(*parent);
        const wxPoint corner = around.GetBottomRight();
        const wxColour ground(shot.GetRed(corner.x, corner.y), shot.GetGreen(corner.x, corner.y),
                              shot.GetBlue(corner.x, corner.y));
        return test::PixelsUnlike(shot, around, ground, 60);
    };
    empty->SetFocus(); // the window may have given the first link the focus
    const int unfocused = inked();
    link->SetFocus();
    EXPECT_GT(inked(), unfocused + 20);
    empty->SetFocus();
    // Exact equality: losing the focus must leave no trace of the frame.
    EXPECT_EQ(inked(), unfocused);
}

} // namespace
} // namespace brackenfold
