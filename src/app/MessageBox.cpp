#include "app/MessageBox.h"

#include <brackenfold/BuildSettings.h>
#include <wx/msgdlg.h>

#if defined(__WXGTK3__)
#include <wx/generic/msgdlgg.h>
#endif

namespace brackenfold {

namespace {

// GTK 3's own message dialog no longer shows the picture of its kind, whatever icon the
// box asks for; wx's generic one shows it from the desktop's icon theme.
#if defined(__WXGTK3__)
using MessageDialog = wxGenericMessageDialog;
#else
using MessageDialog = wxMessageDialog;
#endif

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

// The answer as wxMessageBox gives it.
int MessageBoxAnswer(int buttonId) {
    switch (buttonId) {
    case wxID_OK:
        return wxOK;
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_HELP:
        return wxHELP;
    default:
        return wxCANCEL;
    }
}

} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    Handler() = std::move(handler);
}

int ShowMessageBox(wxWindow* owner, const wxString& text, long style) {
    const wxString title = settings::kProductName;
    if (Handler())
        return Handler()(owner, text, title, style);
    // Centred on its owner, where the toolkit's own box shows.
    MessageDialog box(owner, text, title, style | wxCENTRE);
    return MessageBoxAnswer(box.ShowModal());
}

} // namespace brackenfold
