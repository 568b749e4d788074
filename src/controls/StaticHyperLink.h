#pragma once

#include <functional>
#include <string>
#include <wx/colour.h>
#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/font.h>
// The port's own static text first: once the generic header is in, it can no longer be.
#include <wx/stattext.h>

#include <wx/generic/stattextg.h>

namespace brackenfold {

// Sent to the parent, and handled before the click returns, when a link in notify mode is
// clicked. GetId() and GetInt() give the link's id.
wxDECLARE_EVENT(wxEVT_HYPERLINK_NOTIFY, wxCommandEvent);

// Opens an address in the user's browser. Tests replace it so that nothing is opened.
using UrlOpener = std::function<void(const std::string& url)>;
// Installs opener; an empty one restores the browser.
void SetUrlOpener(UrlOpener opener);

// A text line that acts as a link: hand cursor, a colour of its own while the mouse is over
// it, a tooltip, and a click that opens its address or, in notify mode, tells the parent.
// Built on the generic static text because it owns a window and so sees the mouse come and
// go, and it draws no background, so the parent's painting shows through.
class CStaticHyperLink : public wxGenericStaticText {
public:
    // Without a font of its own, the link shows its parent's, underlined.
    CStaticHyperLink(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
                     const wxSize& size, const wxFont& font = wxNullFont);

    void SetURL(const wxString& url) { m_strURL = url; }
    void SetLinkColor(const wxColour& colour);
    void SetHoverColor(const wxColour& colour);
    void EnableToolTip() { m_bToolTipEnabled = true; }
    // Ignored until EnableToolTip has been called.
    void SetToolTipText(const wxString& text);
    void SetNotifyParent() { m_bNotifyParent = true; }

    [[nodiscard]] const wxString& GetURL() const { return m_strURL; }
    [[nodiscard]] const wxColour& GetLinkColor() const { return m_crLink; }
    [[nodiscard]] const wxColour& GetHoverColor() const { return m_crHover; }
    [[nodiscard]] bool IsHover() const { return m_bHover; }
    [[nodiscard]] bool IsNotifyParent() const { return m_bNotifyParent; }

    // Tab reaches a link that shows text, and Enter or Space then clicks it. On GTK, the
    // window's tab order is made once, so the link stays in it while it has no text and only
    // refuses the focus itself; elsewhere the order asks each time.
    bool AcceptsFocus() const override { return !GetLabel().empty(); }
#if defined(__WXGTK__)
    bool AcceptsFocusFromKeyboard() const override {
        return true;
    }
#else
    bool AcceptsFocusFromKeyboard() const override {
        return AcceptsFocus();
    }
#endif
    void SetLabel(const wxString& label) override;

private:
    void AllowKeyboardFocus();
    void OnPaint(wxPaintEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnClicked();
    void SetHover(bool hover);
    void ShowStateColour();

    bool m_bNotifyParent = false;
    wxCursor m_hCursor;
    bool m_bToolTipEnabled = false;
    bool m_bHover = false;
    wxFont m_Font;
    wxString m_strURL;
    wxColour m_crHover{255, 0, 0};
    wxColour m_crLink{40, 40, 40};
};

} // namespace brackenfold
