#include "controls/AccessibleControl.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <oleacc.h>
#include <wx/access.h>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace brackenfold {

namespace {

// Answers for the control itself only; anything else goes to the window's standard object.
constexpr int kSelf = 0;

// A painted control as Windows' own button or link would be: the standard object of a
// custom window knows nothing of what it shows. Links cannot say they are linked: wx has no
// such state and drops the bits it does not know, so their role alone tells it.
class PaintedControlAccessible final : public wxAccessible {
public:
    PaintedControlAccessible(wxWindow& control, AccessibleRole role, std::function<void()> activate)
        : wxAccessible(&control), m_role(role), m_activate(std::move(activate)) {}

    wxAccStatus GetRole(int childId, wxAccRole* role) override {
        if (childId != kSelf)
            return wxACC_NOT_IMPLEMENTED;
        *role = m_role == AccessibleRole::Link ? wxROLE_SYSTEM_LINK : wxROLE_SYSTEM_PUSHBUTTON;
        return wxACC_OK;
    }

    wxAccStatus GetName(int childId, wxString* name) override {
        if (childId != kSelf)
            return wxACC_NOT_IMPLEMENTED;
        *name = wxControl::RemoveMnemonics(GetWindow()->GetLabel());
        return wxACC_OK;
    }

    wxAccStatus GetDescription(int childId, wxString* description) override {
        if (childId != kSelf)
            return wxACC_NOT_IMPLEMENTED;
        *description = GetWindow()->GetToolTipText();
        return wxACC_OK;
    }

    // Having answered the state, we also say what the standard object would have: hidden.
    wxAccStatus GetState(int childId, long* state) override {
        if (childId != kSelf)
            return wxACC_NOT_IMPLEMENTED;
        const wxWindow& control = *GetWindow();
        // A link with no text yet (the new version's) is not there for a screen reader.
        if (!control.IsShownOnScreen() || control.GetLabel().empty()) {
            *state = wxACC_STATE_SYSTEM_INVISIBLE;
            return wxACC_OK;
        }
        *state = wxACC_STATE_SYSTEM_FOCUSABLE;
        if (!control.IsEnabled())
            *state |= wxACC_STATE_SYSTEM_UNAVAILABLE;
        if (control.HasFocus())
            *state |= wxACC_STATE_SYSTEM_FOCUSED;
        return wxACC_OK;
    }

    // The words Windows' own buttons and links use.
    wxAccStatus GetDefaultAction(int childId, wxString* actionName) override {
        if (childId != kSelf)
            return wxACC_NOT_IMPLEMENTED;
        *actionName = m_role == AccessibleRole::Link ? "Jump" : "Press";
        return wxACC_OK;
    }

    // Deferred: the action may open a modal dialog, and the screen reader waits for the answer.
    // The control may be gone by then.
    wxAccStatus DoDefaultAction(int childId) override {
        if (childId != kSelf)
            return wxACC_NOT_IMPLEMENTED;
        if (!GetWindow()->IsEnabled())
            return wxACC_FAIL;
        wxTheApp->CallAfter([control = wxWeakRef<wxWindow>(GetWindow()), activate = m_activate] {
            if (control && control->IsEnabled())
                activate();
        });
        return wxACC_OK;
    }

    wxAccStatus GetLocation(wxRect& rect, int elementId) override {
        if (elementId != kSelf)
            return wxACC_NOT_IMPLEMENTED;
        rect = GetWindow()->GetScreenRect();
        return wxACC_OK;
    }

private:
    AccessibleRole m_role;
    std::function<void()> m_activate;
};

// The native list view already shows its rows, columns, headers, selection and focus to
// screen readers, and tells them of each change of the selection; it only cannot know the
// list's name or a row's state. Each row's description leads with the state, followed by
// what the standard object describes (the other columns, on Windows).
class RowStateAccessible final : public wxAccessible {
public:
    RowStateAccessible(wxWindow& list, wxString name, std::unique_ptr<AccessibleTableSource> source)
        : wxAccessible(&list), m_name(std::move(name)), m_source(std::move(source)) {}

    wxAccStatus GetName(int childId, wxString* name) override {
        if (childId != kSelf)
            return wxACC_NOT_IMPLEMENTED;
        *name = m_name;
        return wxACC_OK;
    }

    wxAccStatus GetDescription(int childId, wxString* description) override {
        const int row = childId - 1;
        if (row < 0 || row >= m_source->AccessibleRowCount())
            return wxACC_NOT_IMPLEMENTED;
        *description = wxString::FromUTF8(m_source->AccessibleRowDescription(row));
        const wxString standard = StandardDescription(childId);
        if (!standard.empty())
            *description += (description->empty() ? "" : "; ") + standard;
        return wxACC_OK;
    }

private:
    wxString StandardDescription(int childId) {
        IAccessible* standard = GetIAccessibleStd();
        if (!standard)
            return {};
        VARIANT child;
        VariantInit(&child);
        child.vt = VT_I4;
        child.lVal = childId;
        BSTR text = nullptr;
        if (standard->get_accDescription(child, &text) != S_OK || !text)
            return {};
        const wxString result(text, SysStringLen(text));
        SysFreeString(text);
        return result;
    }

    wxString m_name;
    std::unique_ptr<AccessibleTableSource> m_source;
};

// Only the name: everything else is the window's own.
class NamedAccessible final : public wxAccessible {
public:
    NamedAccessible(wxWindow& window, wxString name)
        : wxAccessible(&window), m_name(std::move(name)) {}

    wxAccStatus GetName(int childId, wxString* name) override {
        if (childId != kSelf)
            return wxACC_NOT_IMPLEMENTED;
        *name = m_name;
        return wxACC_OK;
    }

private:
    wxString m_name;
};

} // namespace

void SetAccessibleName(wxWindow& window, const std::string& name) {
    window.SetAccessible(new NamedAccessible(window, wxString::FromUTF8(name)));
}

void MakeAccessible(wxWindow& control, AccessibleRole role, std::function<void()> activate) {
    control.SetAccessible(new PaintedControlAccessible(control, role, std::move(activate)));
}

void MakeAccessibleTable(wxWindow& rowsWindow, const std::string& name,
                         std::unique_ptr<AccessibleTableSource> source) {
    rowsWindow.SetAccessible(
        new RowStateAccessible(rowsWindow, wxString::FromUTF8(name), std::move(source)));
}

// Windows announces a dialog from its window styles.
void MakeAccessibleDialog(wxWindow&) {}

// A virtual list view does not know its rows were sorted or filtered: the rows a screen
// reader holds are to be read again.
void NotifyAccessibleRowsChanged(wxWindow& rowsWindow) {
    if (dynamic_cast<RowStateAccessible*>(rowsWindow.GetAccessible()))
        wxAccessible::NotifyEvent(wxACC_EVENT_OBJECT_REORDER, &rowsWindow, wxOBJID_CLIENT, kSelf);
}

// The list view tells of a new selection and focus itself.
void NotifyAccessibleSelectionChanged(wxWindow&) {}

} // namespace brackenfold
