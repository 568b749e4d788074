// The start-up baseline: the smallest program of the toolkit that shows a dialog. It shows
// an empty one of the main window's client size and ends once it was painted.
#include "ExitAtFirstPaint.h"

#include <wx/dialog.h>

namespace brackenfold::bench {
namespace {

// The main window's client area in pixels, so that both paint the same surface.
constexpr int kClientWidth = 705;
constexpr int kClientHeight = 516;

class EmptyDialogApp : public wxApp {
public:
    bool OnInit() override {
        wxDialog dialog(nullptr, wxID_ANY, "Empty");
        dialog.SetClientSize(kClientWidth, kClientHeight);
        SetTopWindow(&dialog);
        dialog.ShowModal();
        return false;
    }
};

using StartupEmptyApp = ExitAtFirstPaint<EmptyDialogApp>;

} // namespace
} // namespace brackenfold::bench

wxIMPLEMENT_APP(brackenfold::bench::StartupEmptyApp);
