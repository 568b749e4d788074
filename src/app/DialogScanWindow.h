#pragma once

#include "certstore/CertScan.h"
#include "dispatch/MainThreadDispatch.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace brackenfold {

class CHollinDlg;

// The scan's view of the main window: every operation runs on the main thread through the
// dispatch, and the dialog is touched only there, while it is still open.
class DialogScanWindow final : public ScanWindow {
public:
    DialogScanWindow(std::shared_ptr<MainThreadDispatch> dispatch, CHollinDlg* dialog)
        : m_dispatch(std::move(dispatch)), m_dialog(dialog) {}

    bool DeleteAllRows() override;
    bool EnableScanButton(bool enable) override;
    bool EnableReportButton(bool enable) override;
    bool AppendRows(std::vector<CertificateRow> rows) override;
    bool GetRowCount(int& count) override;
    bool SetColumnWidth(int column, int width) override;
    bool ShowNoCertificateMessage() override;
    bool ShowUnreadableSources(const std::vector<std::string>& sources) override;
    bool IsClosing() const override { return m_dispatch->IsClosing(); }

private:
    // The scan's last steps come while the window paints the rows it has just been given:
    // waiting for each one would add a turn of the main loop, and with it a repaint, per
    // step. The dispatch keeps them in order with the steps the scan waits for.
    static constexpr std::size_t kStepsAhead = 8;

    // Hands the dialog an operation the scan does not wait for, once fewer than maxQueued
    // handed-over operations are still waiting to run.
    [[nodiscard]] bool Hand(std::function<void(CHollinDlg&)> op,
                            std::size_t maxQueued = kStepsAhead);

    std::shared_ptr<MainThreadDispatch> m_dispatch;
    CHollinDlg* m_dialog;
};

} // namespace brackenfold
