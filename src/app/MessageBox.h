#pragma once

#include <functional>
#include <wx/string.h>

class wxWindow;

namespace brackenfold {

// Every message box of the program: title "Brackenfold", OK, owned by the main window.
// Tests replace the handler to answer boxes without a user.
using MessageBoxHandler =
    std::function<int(wxWindow* owner, const wxString& text, const wxString& title, long style)>;

void SetMessageBoxHandler(MessageBoxHandler handler);
int ShowMessageBox(wxWindow* owner, const wxString& text, long style);

} // namespace brackenfold
