#include "controls/StaticHyperLink.h"

#include "controls/AccessibleControl.h"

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
#if defined(__WXGTK__)
#include <gtk/gtk.h>
#endif
#include <algorithm>
#include <wx/dcclient.h>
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
    MakeAccessible(*this, AccessibleRole::Link, [this] { OnClicked(); });
    ShowStateColour();
    Bind(wxEVT_ENTER_WINDOW, &CStaticHyperLink::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &CStaticHyperLink::OnLeaveWindow, this);
    Bind(wxEVT_LEFT_UP, &CStaticHyperLink::OnLeftUp, this);
    Bind(wxEVT_PAINT, &CStaticHyperLink::OnPaint, this);
    Bind(wxEVT_KEY_DOWN, &CStaticHyperLink::OnKeyDown, this);
    for (const auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) {
        Bind(type, [this](wxFocusEvent& event) {
            event.Skip();
            Refresh();
        });
    }
    AllowKeyboardFocus();
}

// The toolkit asks a window whether it takes the focus while the window is still being
// created, so it heard the static text's no: on GTK it keeps the focus out with a handler
// of its own, which goes.
void CStaticHyperLink::AllowKeyboardFocus() {
#if defined(__WXGTK__)
    g_signal_handlers_disconnect_matched(
        GetHandle(), GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
        g_signal_lookup("focus", GTK_TYPE_WIDGET), 0, nullptr, nullptr, this);
#endif
    SetCanFocus(AcceptsFocus());
}

void CStaticHyperLink::SetLabel(const wxString& label) {
    wxGenericStaticText::SetLabel(label);
    SetCanFocus(AcceptsFocus());
}

// The text as the static text draws it, with a focus rectangle around it while the link has
// the keyboard focus.
void CStaticHyperLink::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const wxString text = GetLabelText();
    dc.DrawLabel(text, GetClientRect(), GetAlignment());
    if (!HasFocus() || text.empty())
        return;
    // Dotted in the link's colour rather than the desktop's focus rectangle, which Windows
    // draws by inverting pixels: over a link painted without its background, each repaint
    // would turn it on and off.
    const wxSize extent = dc.GetMultiLineTextExtent(text);
    const wxRect around(0, 0, std::min(extent.GetWidth() + 2, GetClientSize().GetWidth()),
                        GetClientSize().GetHeight());
    dc.SetPen(wxPen(GetForegroundColour(), 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(around);
}

void CStaticHyperLink::OnKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_SPACE:
        if (!event.HasAnyModifiers()) {
            OnClicked();
            return;
        }
        break;
    default:
        break;
    }
    event.Skip();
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
