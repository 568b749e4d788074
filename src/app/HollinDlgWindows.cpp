#include "app/ControlIds.h"
#include "app/HollinDlg.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/statbmp.h>

// windows.h first: the headers below build on its types.
#include <windows.h>

namespace brackenfold {

namespace {

constexpr const wchar_t* kAboutItem = L"&About Brackenfold";
// The low four bits of a system command are Windows' own.
constexpr WPARAM kSystemCommandMask = 0xFFF0;

} // namespace

// The shaded background as a brush, for the static lines and links: Windows erases a child
// control with its parent's brush, which would otherwise be a plain grey box.
struct CHollinDlg::ChildBackdrop {
    wxSize size;
    wxBitmap picture;
    HBRUSH brush = nullptr;

    ~ChildBackdrop() {
        if (brush)
            ::DeleteObject(brush);
    }
};

void CHollinDlg::AddAboutToSystemMenu() {
    HMENU menu = ::GetSystemMenu(static_cast<HWND>(GetHWND()), FALSE);
    if (!menu)
        return;
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, ids::kAboutCommand, kAboutItem);
}

WXLRESULT CHollinDlg::MSWWindowProc(WXUINT message, WXWPARAM wParam, WXLPARAM lParam) {
    if (message == WM_SYSCOMMAND && (wParam & kSystemCommandMask) == ids::kAboutCommand) {
        ShowAboutDialog();
        return 0;
    }
    return wxDialog::MSWWindowProc(message, wParam, lParam);
}

// The toolkit aligns the brush with each child it erases.
WXHBRUSH CHollinDlg::MSWGetCustomBgBrush() {
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return nullptr;
    if (!m_childBackdrop || m_childBackdrop->size != size) {
        auto backdrop = std::make_shared<ChildBackdrop>();
        backdrop->size = size;
        backdrop->picture = wxBitmap(size);
        {
            wxMemoryDC dc(backdrop->picture);
            m_background.Paint(dc, size);
            // The new version's line lies on the banner.
            dc.DrawBitmap(m_staticBanner->GetBitmap(), m_staticBanner->GetPosition());
        }
        backdrop->brush =
            ::CreatePatternBrush(static_cast<HBITMAP>(backdrop->picture.GetHBITMAP()));
        m_childBackdrop = std::move(backdrop);
    }
    return m_childBackdrop->brush;
}

} // namespace brackenfold
