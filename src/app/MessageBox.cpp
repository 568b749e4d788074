#include "app/MessageBox.h"

#include <brackenfold/BuildSettings.h>
#include <wx/msgdlg.h>

namespace brackenfold {

namespace {

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    Handler() = std::move(handler);
}

int ShowMessageBox(wxWindow* owner, const wxString& text, long style) {
    const wxString title = settings::kProductName;
    if (Handler())
        return Handler()(owner, text, title, style);
    return wxMessageBox(text, title, style, owner);
}

} // namespace brackenfold
