#include "app/HollinApp.h"

#include "app/Artwork.h"
#include "app/HollinDlg.h"
#include "app/ToolkitStart.h"
#include "certstore/PlatformStoreServices.h"

namespace brackenfold {

// The application object exists before the toolkit starts, which is the earliest moment to
// prepare its start and to begin drawing.
CHollinApp::CHollinApp() {
    PrepareToolkitStart();
    m_picturesAhead = DrawWindowPicturesAhead();
}

bool CHollinApp::OnInit() {
    return true;
}

// The window runs here rather than in OnInit, where returning false to end the program
// would make its exit status a failure (-1).
int CHollinApp::OnRun() {
    {
        CHollinDlg dialog([] { return NewPlatformStoreServices(); });
        SetTopWindow(&dialog);
        dialog.ShowModal();
    }
    return 0;
}

} // namespace brackenfold
