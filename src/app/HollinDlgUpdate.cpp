// The update check the main window runs once at start.
#include "app/HollinDlg.h"
#include "controls/StaticHyperLink.h"
#include "update/CheckUpdateNotice.h"

namespace brackenfold {

namespace {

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

void CHollinDlg::CheckUpdateThread() {
    if (!m_updateChecker)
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
