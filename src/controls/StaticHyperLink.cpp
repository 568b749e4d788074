#include "controls/StaticHyperLink.h"

#if defined(_WIN32)
#include "common/WideText.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <shellapi.h>
#else
#include "common/ChildEnvironment.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#endif
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace brackenfold {

wxDEFINE_EVENT(wxEVT_HYPERLINK_NOTIFY, wxCommandEvent);

namespace {

#if defined(_WIN32)
// The shell's handler of the address's scheme: the default browser.
void OpenInBrowser(const std::string& url) {
    if (!url.empty())
        ShellExecuteW(nullptr, L"open", Utf8ToWide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
#else
constexpr const char* kBrowserLauncher = "xdg-open";

// Hands the address to the desktop's opener as one argument, without a shell, and reaps
// the opener when it ends. Failures are silent: the link simply stays as it was.
void OpenInBrowser(const std::string& url) {
    if (url.empty())
        return;
    std::string program = kBrowserLauncher;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const ChildEnvironment environment;
    pid_t pid = 0;
    if (posix_spawnp(&pid, kBrowserLauncher, nullptr, nullptr, argv, environment.Get()) != 0)
        return;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}
#endif

UrlOpener& CurrentOpener() {
    static UrlOpener opener = OpenInBrowser;
    return opener;
}

} // namespace

void SetUrlOpener(UrlOpener opener) {
    CurrentOpener() = opener ? std::move(opener) : UrlOpener(OpenInBrowser);
}

CStaticHyperLink::CStaticHyperLink(wxWindow* parent, int id, const wxString& label,
                                   const wxPoint& pos, const wxSize& size, const wxFont& font)
    // A fixed size keeps an empty link clickable over its whole rectangle.
    : wxGenericStaticText(parent, id, label, pos, size, wxST_NO_AUTORESIZE | wxALIGN_LEFT),
      m_hCursor(wxCURSOR_HAND) {
    if (font.IsOk()) {
        m_Font = font;
    } else {
        m_Font = GetFont().IsOk() ? GetFont() : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        m_Font.SetUnderlined(true);
    }
    SetFont(m_Font);
    SetCursor(m_hCursor);
    ShowStateColour();
    Bind(wxEVT_ENTER_WINDOW, &CStaticHyperLink::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &CStaticHyperLink::OnLeaveWindow, this);
    Bind(wxEVT_LEFT_UP, &CStaticHyperLink::OnLeftUp, this);
}

void CStaticHyperLink::SetLinkColor(const wxColour& colour) {
    m_crLink = colour;
    ShowStateColour();
}

void CStaticHyperLink::SetHoverColor(const wxColour& colour) {
    m_crHover = colour;
    ShowStateColour();
}

void CStaticHyperLink::SetToolTipText(const wxString& text) {
    if (m_bToolTipEnabled)
        SetToolTip(text);
}

void CStaticHyperLink::OnEnterWindow(wxMouseEvent& event) {
    SetHover(true);
    event.Skip();
}

void CStaticHyperLink::OnLeaveWindow(wxMouseEvent& event) {
    SetHover(false);
    event.Skip();
}

void CStaticHyperLink::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    if (GetClientRect().Contains(event.GetPosition()))
        OnClicked();
}

void CStaticHyperLink::OnClicked() {
    if (m_bNotifyParent) {
        if (wxWindow* parent = GetParent()) {
            wxCommandEvent notify(wxEVT_HYPERLINK_NOTIFY, GetId());
            notify.SetInt(GetId());
            notify.SetEventObject(this);
            parent->ProcessWindowEvent(notify);
        }
    } else {
        CurrentOpener()(std::string(m_strURL.utf8_str()));
    }
    // A modal window or the browser may have taken the mouse away without a leave event.
    SetHover(GetScreenRect().Contains(wxGetMousePosition()));
    Refresh();
}

void CStaticHyperLink::SetHover(bool hover) {
    if (hover == m_bHover)
        return;
    m_bHover = hover;
    ShowStateColour();
    Refresh();
    Update();
}

void CStaticHyperLink::ShowStateColour() {
    SetForegroundColour(m_bHover ? m_crHover : m_crLink);
}

} // namespace brackenfold
