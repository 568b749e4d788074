#include "app/ControlIds.h"
#include "app/HollinDlg.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

namespace brackenfold {

namespace {

constexpr const wchar_t* kAboutItem = L"&About Brackenfold";
// The low four bits of a system command are Windows' own.
constexpr WPARAM kSystemCommandMask = 0xFFF0;

} // namespace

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

} // namespace brackenfold
