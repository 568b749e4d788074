// The program's own application object, closed as a user closes it once its window has
// been painted:
//   test_window_exit_status escape    Escape pressed on the keyboard
//   test_window_exit_status close     the close box or Alt+F4, which both ask the window
//                                     to close
// Its exit status is the program's, which a normal close makes 0.
#include "app/HollinApp.h"

#include <wx/uiaction.h>
#include <wx/window.h>

#include <cstdio>
#include <string_view>

namespace brackenfold::test {
namespace {

enum class CloseBy { Escape, CloseBox };

CloseBy g_closeBy = CloseBy::Escape;

class ClosedByUser : public CHollinApp {
public:
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        wxWindow* top = GetTopWindow();
        if (type == wxEVT_PAINT && top != nullptr && event.GetEventObject() == top)
            m_painted = true;
        else if (type == wxEVT_IDLE && m_painted && !m_closing)
            CloseSoon(*top);
        return CHollinApp::FilterEvent(event);
    }

private:
    void CloseSoon(wxWindow& top) {
        m_closing = true;
        CallAfter([&top] {
            if (g_closeBy == CloseBy::CloseBox) {
                top.Close();
                return;
            }
            // Without a window manager the keys go to the window under the pointer.
            wxUIActionSimulator keyboard;
            keyboard.MouseMove(top.GetScreenRect().GetPosition() + wxPoint(5, 5));
            keyboard.Char(WXK_ESCAPE);
        });
    }

    bool m_painted = false;
    bool m_closing = false;
};

} // namespace
} // namespace brackenfold::test

wxIMPLEMENT_APP_NO_MAIN(brackenfold::test::ClosedByUser);

int main(int argc, char** argv) {
    using brackenfold::test::CloseBy;
    const std::string_view how = argc == 2 ? argv[1] : "";
    if (how != "escape" && how != "close") {
        std::fprintf(stderr, "usage: test_window_exit_status escape|close\n");
        return 2;
    }
    brackenfold::test::g_closeBy = how == "escape" ? CloseBy::Escape : CloseBy::CloseBox;
    // The program itself starts the window only without arguments.
    int toolkitArgc = 1;
    return wxEntry(toolkitArgc, argv);
}
