/*
 * Draws a push button by hand and turns mouse, keyboard and accessibility input into wxEVT_BUTTON.
 * The input handlers change m_hover, m_pressed and m_spaceDown, mostly through SetHover and
 * SetPressed, which ask for a repaint only on a real change. OnPaint derives the picture from
 * those flags: face, frame, icon and text, then the focus rectangle. Activation by any route ends
 * in Click, which drops it when the button is disabled. The two face bitmaps are kept between
 * paints and rebuilt when the client size changes.
 */
#include "controls/ShadeButton.h"

#include "controls/AccessibleControl.h"

#include "controls/PictureBitmaps.h"
#include "controls/ShadePainting.h"

#include <algorithm>
#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

namespace brackenfold {

namespace {

constexpr int kHoverBlendPercent = 20;
constexpr int kIconMargin = 6;  // from the left edge to the icon
constexpr int kIconTextGap = 4; // from the icon to the text area
constexpr int kFocusInset = 3;  // focus rectangle inside the frame
constexpr int kBestPadding = 8; // around the content of a button sized to fit
const wxColour kFrameColour(96, 96, 96);
const wxColour kDefaultFrameColour(0, 0, 0);

} // namespace

CShadeButton::CShadeButton(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
                           const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), m_grain(NewGrainSource()) {
    wxControl::SetLabel(label);
    MakeAccessible(*this, AccessibleRole::PushButton, [this] { Click(); });
    // wxAutoBufferedPaintDC in OnPaint needs this style. It also stops the background from being
    // erased before each paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CShadeButton::OnPaint, this);
    Bind(wxEVT_SIZE, &CShadeButton::OnSize, this);
    Bind(wxEVT_ENTER_WINDOW, &CShadeButton::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &CShadeButton::OnLeaveWindow, this);
    Bind(wxEVT_MOTION, &CShadeButton::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CShadeButton::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click, not as a button down. Without
    // this binding, fast clicking would lose every other click.
    Bind(wxEVT_LEFT_DCLICK, &CShadeButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CShadeButton::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CShadeButton::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &CShadeButton::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CShadeButton::OnKeyUp, this);
    Bind(wxEVT_SET_FOCUS, &CShadeButton::OnFocusChange, this);
    Bind(wxEVT_KILL_FOCUS, &CShadeButton::OnFocusChange, this);
}

void CShadeButton::SetIcons(ShadeButtonIcons icons) {
    m_icons = std::move(icons);
    InvalidateBestSize();
    Refresh();
}

void CShadeButton::SetDefault() {
    if (auto* top = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow))
        top->SetDefaultItem(this);
    Refresh();
}

bool CShadeButton::IsDefault() const {
    const auto* top =
        wxDynamicCast(wxGetTopLevelParent(const_cast<CShadeButton*>(this)), wxTopLevelWindow);
    return top != nullptr && top->GetDefaultItem() == this;
}

bool CShadeButton::Enable(bool enable) {
    // Both flags are cleared on disabling, so a press under way cannot end in a click from
    // OnLeftUp. m_hover can be set directly here because Refresh follows in either case.
    if (!enable) {
        SetPressed(false);
        m_hover = false;
    } else {
        // A disabled window hears nothing of the mouse; look where it is now.
        m_hover = GetScreenRect().Contains(wxGetMousePosition());
    }
    const bool changed = wxControl::Enable(enable);
    Refresh();
    return changed;
}

void CShadeButton::SetLabel(const wxString& label) {
    wxControl::SetLabel(label);
    InvalidateBestSize();
    Refresh();
}

wxSize CShadeButton::DoGetBestSize() const {
    wxClientDC dc(const_cast<CShadeButton*>(this));
    dc.SetFont(GetFont());
    const wxSize text = dc.GetTextExtent(GetLabelText());
    // Room is kept for the wider of the normal and hover icons. With a 16 pixel normal icon, a 24
    // by 24 hover icon and text of 50 by 13, the result is 6 + 24 + 4 + 50 + 8 = 92 wide and 24 +
    // 16 = 40 high.
    const int icon = std::max(m_icons.normal.IsOk() ? m_icons.normal.GetWidth() : 0,
                              m_icons.hover.IsOk() ? m_icons.hover.GetWidth() : 0);
    const int iconHeight = m_icons.hover.IsOk() ? m_icons.hover.GetHeight() : 0;
    return {kIconMargin + icon + kIconTextGap + text.GetWidth() + kBestPadding,
            std::max(text.GetHeight(), iconHeight) + 2 * kBestPadding};
}

void CShadeButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    // A held button stays lit when the pointer is dragged off it, though ShowsSunk then lets it
    // rise.
    const bool lit = IsEnabled() && (m_hover || m_pressed);
    const wxBitmap& face = Face(lit);
    if (face.IsOk())
        dc.DrawBitmap(face, 0, 0);
    DrawFrame(dc, size);
    const int shift = ShowsSunk() ? 1 : 0;
    DrawContent(dc, size, shift);
    if (HasFocus()) {
        wxRect focus(size);
        wxRendererNative::Get().DrawFocusRect(this, dc, focus.Deflate(kFocusInset));
    }
}

void CShadeButton::OnSize(wxSizeEvent& event) {
    Refresh();
    event.Skip();
}

// The faces are computed once per size, so that the grain stays put while the mouse moves.
const wxBitmap& CShadeButton::Face(bool lit) {
    const wxSize size = GetClientSize();
    // m_faceSize starts at 0 by 0, so the first paint with a real size builds the faces.
    if (size != m_faceSize) {
        m_faceSize = size;
        PaletteImage image;
        BuildShadedBackground(image, size.GetWidth(), size.GetHeight(), SystemShadeColours(),
                              m_grain);
        m_plainFace = ToBitmap(image);
        // The blend changes the palette of image in place, so the plain face has to be made first.
        // Both faces come from the same image and so share one grain pattern.
        BlendPalette(image, SystemHighlight(), kHoverBlendPercent);
        m_litFace = ToBitmap(image);
    }
    return lit ? m_litFace : m_plainFace;
}

const wxBitmap& CShadeButton::CurrentIcon() const {
    // A missing disabled or hover icon falls back to the normal one, which may itself be unset;
    // DrawContent therefore tests the result before drawing.
    if (!IsEnabled())
        return m_icons.disabled.IsOk() ? m_icons.disabled : m_icons.normal;
    if (m_hover && !m_pressed && m_icons.hover.IsOk())
        return m_icons.hover;
    return m_icons.normal;
}

void CShadeButton::DrawFrame(wxDC& dc, const wxSize& size) const {
    const int w = size.GetWidth();
    const int h = size.GetHeight();
    const bool sunk = ShowsSunk();
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour shade = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    // Light falls from the top left: a raised button has light left and top edges and dark right
    // and bottom ones, and a sunk button swaps them. DrawLine leaves out its end point, so each
    // line runs one pixel further or relies on the next to fill the corner.
    dc.SetPen(wxPen(sunk ? shade : light));
    dc.DrawLine(1, h - 2, 1, 1);
    dc.DrawLine(1, 1, w - 1, 1);
    dc.SetPen(wxPen(sunk ? light : shade));
    dc.DrawLine(w - 2, 1, w - 2, h - 2);
    dc.DrawLine(w - 2, h - 2, 0, h - 2);
    // Without the transparent brush the rectangle would be filled, covering the face and the edges
    // just drawn.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(IsDefault() ? kDefaultFrameColour : kFrameColour));
    dc.DrawRectangle(0, 0, w, h);
}

void CShadeButton::DrawContent(wxDC& dc, const wxSize& size, int shift) const {
    const wxBitmap& icon = CurrentIcon();
    int textLeft = kIconMargin;
    if (icon.IsOk()) {
        const int y = (size.GetHeight() - icon.GetHeight()) / 2 + shift;
        dc.DrawBitmap(icon, kIconMargin + shift, y, true);
        // The text keeps its place when the larger hover icon shows.
        const int widest =
            std::max(m_icons.normal.IsOk() ? m_icons.normal.GetWidth() : 0, icon.GetWidth());
        textLeft = kIconMargin + widest + kIconTextGap;
    }
    dc.SetFont(GetFont());
    if (!IsEnabled())
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    else
        dc.SetTextForeground(m_hover ? m_hoverTextColour : m_textColour);
    // The shift moves the area one pixel right and down without resizing it, so sunk text moves
    // with the icon. For a button 100 wide with a 16 pixel icon, textLeft is 26 and the area is
    // 100 - 26 - 6 = 68 wide.
    const wxRect textArea(textLeft + shift, shift, size.GetWidth() - textLeft - kIconMargin,
                          size.GetHeight());
    dc.DrawLabel(GetLabelText(), textArea, wxALIGN_CENTER);
}

void CShadeButton::OnEnterWindow(wxMouseEvent& event) {
    SetHover(true);
    event.Skip();
}

void CShadeButton::OnLeaveWindow(wxMouseEvent& event) {
    // During a press OnMotion decides about hover from the pointer position, so leaving is ignored
    // while the mouse is captured.
    if (!HasCapture())
        SetHover(false);
    event.Skip();
}

// While the button holds the mouse, it shows pressed only with the pointer over it.
void CShadeButton::OnMotion(wxMouseEvent& event) {
    if (HasCapture())
        SetHover(GetClientRect().Contains(event.GetPosition()));
    event.Skip();
}

void CShadeButton::OnLeftDown(wxMouseEvent& event) {
    if (!IsEnabled())
        return;
    SetFocus();
    // Capture brings the release to this button even when it happens outside, so that OnLeftUp can
    // end the press. Capturing twice would need two releases, hence the test.
    if (!HasCapture())
        CaptureMouse();
    m_hover = true;
    SetPressed(true);
    event.Skip();
}

void CShadeButton::OnLeftUp(wxMouseEvent& event) {
    // Remembered before SetPressed clears it. A release counts as a click only if the press was
    // still on and the pointer is inside, so dragging off and letting go cancels.
    const bool wasPressed = m_pressed;
    if (HasCapture())
        ReleaseMouse();
    SetPressed(false);
    const bool inside = GetClientRect().Contains(event.GetPosition());
    SetHover(inside);
    // Capture and flags are settled before Click, because the event handler runs inside that call
    // and may open a dialog.
    if (wasPressed && inside)
        Click();
    event.Skip();
}

void CShadeButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The toolkit requires a window that captures the mouse to handle this event. With the press
    // cleared, a later button up does not click.
    SetPressed(false);
}

void CShadeButton::OnKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_SPACE:
        // Auto-repeat while Space is held only sets the same flags again. Returning without Skip
        // keeps the key from being handled further.
        m_spaceDown = true;
        SetPressed(true);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Enter acts on the key down, unlike Space.
        Click();
        return;
    default:
        event.Skip();
    }
}

// Like a native button, Space acts when it is let go.
void CShadeButton::OnKeyUp(wxKeyEvent& event) {
    // Only a Space pressed while this button had the focus counts. If the focus leaves before the
    // key is let go, OnFocusChange clears m_spaceDown and no click follows.
    if (event.GetKeyCode() != WXK_SPACE || !m_spaceDown) {
        event.Skip();
        return;
    }
    m_spaceDown = false;
    SetPressed(false);
    Click();
}

void CShadeButton::OnFocusChange(wxFocusEvent& event) {
    if (event.GetEventType() == wxEVT_KILL_FOCUS) {
        m_spaceDown = false;
        SetPressed(false);
    }
    Refresh();
    event.Skip();
}

void CShadeButton::Click() {
    if (!IsEnabled())
        return;
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    // Handlers run before this returns; the event goes on to the parent windows if the button
    // itself does not handle it.
    ProcessWindowEvent(click);
}

// Pressed by the mouse, it shows sunk only with the pointer over it; by Space, always.
bool CShadeButton::ShowsSunk() const {
    return m_pressed && (m_hover || m_spaceDown);
}

void CShadeButton::SetPressed(bool pressed) {
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    Refresh();
}

void CShadeButton::SetHover(bool hover) {
    if (hover == m_hover)
        return;
    m_hover = hover;
    Refresh();
}

} // namespace brackenfold
