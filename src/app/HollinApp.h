#pragma once

#include <wx/app.h>

namespace brackenfold {

// Shows the main window modally; the process ends when it closes.
class CHollinApp : public wxApp {
public:
    bool OnInit() override;
};

} // namespace brackenfold
