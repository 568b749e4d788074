#pragma once

#include <wx/app.h>
#include <wx/event.h>
#include <wx/window.h>

#include <cstdlib>

namespace brackenfold::bench {

// An application that ends at the first idle event after its top window was painted: the
// moment a person sees the window. It ends at once, without closing the window or waiting
// for any worker, so that every start-up program is timed to the same point and no
// teardown counts.
template <class App> class ExitAtFirstPaint : public App {
public:
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        const wxWindow* top = this->GetTopWindow();
        if (type == wxEVT_PAINT && top != nullptr && event.GetEventObject() == top)
            m_painted = true;
        else if (type == wxEVT_IDLE && m_painted)
            std::_Exit(EXIT_SUCCESS);
        return App::FilterEvent(event);
    }

private:
    bool m_painted = false;
};

} // namespace brackenfold::bench
