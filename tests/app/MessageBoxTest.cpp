#include "app/MessageBox.h"
#include "gui/Capture.h"
#include "gui/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;

// What a box showed, read from inside its modal loop before a button closed it.
struct SeenBox {
    bool found = false;
    wxSize iconSize;
    int iconPixels = 0; // pixels of the icon's place that differ from the box's ground
};

wxDialog* OpenBox(const wxWindow& owner) {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* box = dynamic_cast<wxDialog*>(window);
        if (box != nullptr && box != &owner && box->IsModal() && box->IsShownOnScreen())
            return box;
    }
    return nullptr;
}

wxStaticBitmap* FindIcon(wxWindow& window) {
    for (wxWindow* child : window.GetChildren()) {
        if (auto* icon = dynamic_cast<wxStaticBitmap*>(child))
            return icon;
        if (wxStaticBitmap* icon = FindIcon(*child))
            return icon;
    }
    return nullptr;
}

SeenBox Inspect(wxDialog& box) {
    SeenBox seen;
    seen.found = true;
    wxStaticBitmap* icon = FindIcon(box);
    if (icon == nullptr)
        return seen;
    seen.iconSize = icon->GetBitmap().GetSize();
    box.Refresh();
    box.Update();
    const wxImage shot = test::CaptureClient(box);
    const wxRect place(box.ScreenToClient(icon->GetScreenPosition()), icon->GetSize());
    const wxColour ground(shot.GetRed(1, 1), shot.GetGreen(1, 1), shot.GetBlue(1, 1));
    seen.iconPixels = test::PixelsUnlike(shot, place, ground, 60);
    return seen;
}

// Shows a real box over a window and answers it with the button `answer` once it is on
// screen and painted. A box without that button, such as the toolkit's own GTK box, which
// has no buttons of wx's, is answered from the keyboard after a while instead.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(400, 300));
        owner->Show();
        ASSERT_TRUE(test::PumpUntil([&] { return owner->IsShownOnScreen(); }, 2s));
    }
    void TearDown() override {
        owner->Destroy();
        test::Pump(20ms);
    }

    int ShowAndAnswer(const wxString& text, long style, int answer) {
        constexpr int kPaintTicks = 4;
        constexpr int kGiveUpTicks = 40;
        int ticks = 0;
        seen = {};
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            ++ticks;
            wxDialog* box = OpenBox(*owner);
            wxWindow* button = box != nullptr ? box->FindWindow(answer) : nullptr;
            if (button != nullptr && ticks >= kPaintTicks) {
                timer.Stop();
                seen = Inspect(*box);
                wxCommandEvent press(wxEVT_BUTTON, answer);
                press.SetEventObject(button);
                button->ProcessWindowEvent(press);
            } else if (ticks >= kGiveUpTicks) {
                timer.Stop();
                AnswerFromTheKeyboard();
            }
        });
        timer.Start(50);
        return ShowMessageBox(owner, text, style);
    }

    // Without a window manager the keys go to the window under the pointer: the box,
    // centred on its owner.
    void AnswerFromTheKeyboard() {
        wxUIActionSimulator keyboard;
        const wxRect rect = owner->GetScreenRect();
        keyboard.MouseMove(rect.GetPosition() + wxPoint(rect.GetWidth() / 2, rect.GetHeight() / 2));
        keyboard.Char(WXK_RETURN);
    }

    wxFrame* owner = nullptr;
    SeenBox seen;
};

TEST_F(MessageBoxTest, InformationAndErrorBoxesShowTheirIcon) {
    for (long icon : {wxICON_INFORMATION, wxICON_ERROR}) {
        EXPECT_EQ(ShowAndAnswer("Could not find any SSL Certificate in your local System Store",
                                wxOK | icon, wxID_OK),
                  wxOK);
        ASSERT_TRUE(seen.found) << icon;
        EXPECT_GE(seen.iconSize.GetWidth(), 32) << icon;
        EXPECT_GE(seen.iconSize.GetHeight(), 32) << icon;
        EXPECT_GT(seen.iconPixels, 200) << icon;
    }
}

TEST_F(MessageBoxTest, AnAnswerComesBackAsTheBoxFunctionGivesIt) {
    EXPECT_EQ(ShowAndAnswer("Replace it?", wxYES_NO | wxICON_QUESTION, wxID_YES), wxYES);
    EXPECT_EQ(ShowAndAnswer("Replace it?", wxYES_NO | wxICON_QUESTION, wxID_NO), wxNO);
}

} // namespace
} // namespace brackenfold
