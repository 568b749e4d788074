/*
 * Opens the main window for a test and drives one scan by calling the button's handler directly.
 */
#include "gui/ScannedWindow.h"

#include "controls/ShadeButton.h"
#include "gui/GuiTest.h"

namespace brackenfold::test {

CHollinDlg* OpenWindowOver(const PosixStoreConfig& config) {
    // The lambda copies config, so it can outlive the caller's object.
    auto* dialog = new CHollinDlg([config] { return std::make_unique<PosixStoreServices>(config); },
                                  UpdateChecker{});
    dialog->Show();
    return dialog;
}

bool ScanToEnd(CHollinDlg& dialog) {
    dialog.OnBnClickedButtonScan();
    return PumpUntil([&] { return !dialog.IsScanRunning() && dialog.ScanButton().IsEnabled(); });
}

} // namespace brackenfold::test
