#include "app/HollinApp.h"

#include "app/HollinDlg.h"
#include "certstore/posix/PosixStoreServices.h"

namespace brackenfold {

bool CHollinApp::OnInit() {
    {
        CHollinDlg dialog(
            [] { return std::make_unique<PosixStoreServices>(DefaultPosixStoreConfig()); });
        SetTopWindow(&dialog);
        dialog.ShowModal();
    }
    return false;
}

} // namespace brackenfold
