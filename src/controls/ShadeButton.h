#pragma once

#include "paint/ShadedBackground.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/control.h>

namespace brackenfold {

// The three icons of a shaded button; each is drawn at its own size.
struct ShadeButtonIcons {
    wxBitmap normal; // also shown while pressed
    wxBitmap disabled;
    wxBitmap hover;
};

// A push button with the same grainy shaded face as the dialogs, leaning toward the
// desktop's selection colour while the mouse is over it or it is pressed. The icon sits at
// the left and the text to its right, black, or red under the mouse. It takes the keyboard
// focus, answers Space and Enter, and sends wxEVT_BUTTON with its id as a native button does.
class CShadeButton : public wxControl {
public:
    CShadeButton(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
                 const wxSize& size);

    void SetIcons(ShadeButtonIcons icons);
    // Makes this the dialog's default button, drawn with a heavier frame.
    void SetDefault();
    [[nodiscard]] bool IsDefault() const;
    [[nodiscard]] bool IsHover() const { return m_hover; }
    [[nodiscard]] bool IsPressed() const { return m_pressed; }

    bool Enable(bool enable = true) override;
    void SetLabel(const wxString& label) override;
    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return true; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnFocusChange(wxFocusEvent& event);

    void Click();
    void SetPressed(bool pressed);
    void SetHover(bool hover);
    [[nodiscard]] bool ShowsSunk() const;
    [[nodiscard]] const wxBitmap& Face(bool lit);
    [[nodiscard]] const wxBitmap& CurrentIcon() const;
    void DrawFrame(wxDC& dc, const wxSize& size) const;
    void DrawContent(wxDC& dc, const wxSize& size, int shift) const;

    ShadeButtonIcons m_icons;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_spaceDown = false;
    RandomSource m_grain;
    wxSize m_faceSize;
    wxBitmap m_plainFace;
    wxBitmap m_litFace;
    wxColour m_textColour{0, 0, 0};
    wxColour m_hoverTextColour{255, 0, 0};
};

} // namespace brackenfold
