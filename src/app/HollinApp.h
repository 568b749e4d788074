#pragma once

#include <thread>
#include <wx/app.h>

namespace brackenfold {

// Shows the main window modally; the process ends when it closes, with status 0.
class CHollinApp : public wxApp {
public:
    CHollinApp();
    bool OnInit() override;
    int OnRun() override;

private:
    // Draws the window's first pictures while the toolkit starts (see Artwork.h).
    std::jthread m_picturesAhead;
};

} // namespace brackenfold
