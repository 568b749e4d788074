// The update check the main window runs once at start.
#include "app/HollinDlg.h"
#include "controls/StaticHyperLink.h"
#include "update/CheckUpdateNotice.h"

#include <chrono>

namespace brackenfold {

namespace {

constexpr std::chrono::milliseconds kUnpaintedUpdateStart{1000};

// The version in the notice is bytes from the server: shown as UTF-8 when it is, else
// byte for byte as Latin-1, so that any text shows as something rather than nothing.
wxString NoticeText(const std::string& notice) {
    const wxString text = wxString::FromUTF8(notice);
    return text.empty() ? wxString::From8BitData(notice.data(), notice.size()) : text;
}

} // namespace

UpdateChecker DefaultUpdateChecker() {
    return [](const std::atomic<bool>& cancel) { return CheckUpdateNotice(cancel); };
}

// The check loads its HTTP module and connects while the window would still be
// starting: it waits for the first paint, so that it never delays the window. A window
// that is not painted (opened minimised) starts it after a while all the same.
void CHollinDlg::ScheduleUpdateCheck() {
    if (!m_updateChecker)
        return;
    m_updateStartTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { CheckUpdateThread(); }, m_updateStartTimer.GetId());
    m_updateStartTimer.StartOnce(static_cast<int>(kUnpaintedUpdateStart.count()));
}

// At the first paint the check is handed to the main loop, which starts it once the paint
// has returned and the window is on the screen. The one-shot timer runs until one of the
// two starts the check, so the check starts once.
void CHollinDlg::OnWindowPainted() {
    if (m_updateStartTimer.IsRunning()) {
        m_updateStartTimer.Stop();
        CallAfter(&CHollinDlg::CheckUpdateThread);
    }
}

void CHollinDlg::CheckUpdateThread() {
    if (m_closing)
        return;
    m_updateWorker.Start(
        [check = m_updateChecker, cancel = m_cancelUpdate, dispatch = m_dispatch, dialog = this] {
            const auto notice = check(*cancel);
            if (!notice)
                return;
            // A window that is gone needs no notice: the result of Run does not matter.
            static_cast<void>(dispatch->Run(
                [dialog, text = NoticeText(*notice)] { dialog->ShowNewVersionNotice(text); }));
        });
}

void CHollinDlg::ShowNewVersionNotice(const wxString& text) {
    m_linkNewVersion->SetLabel(text);
    Refresh();
}

} // namespace brackenfold
