/*
 * Turns mouse input on three kinds of skinned control into toolkit command events and draws their
 * label or mark. The push button acts on the release and keeps no state; the check box and the
 * radio button change theirs on the press. m_pressed is the push button's pressed look, but the
 * mark of the other two. Sizes, label placement and group membership come from the rule functions,
 * for which this code gathers text extents, picture sizes and the parent's children. Setting a
 * value from code sends no event; only the mouse handlers do.
 */
#include "skin/controls/skin_buttons.h"

#include <vector>

#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/radiobut.h>
#include <wx/utils.h>

#include "skin/controls/skin_button_rules.h"
#include "skin/skin_description.h"

namespace {

skin::Extent ToExtent(const wxSize& size)
{
    return {size.x, size.y};
}

wxSize ToSize(skin::Extent extent)
{
    return wxSize(extent.width, extent.height);
}

// Processed at once by the control's own handler, so it travels up to the
// parent like a toolkit command event.
void Emit(wxWindow* control, wxEventType type, int payload, bool withPayload)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    if (withPayload)
        event.SetInt(payload);
    // The handlers run before this returns, so whatever a caller does after Emit sees the changes
    // they made.
    control->GetEventHandler()->ProcessEvent(event);
}

// The mark keeps its own size and starts at the top-left corner. Its transparent parts let what
// was painted before show through.
void DrawCheckMark(wxDC& dc, bool checked, const wxImage& picture)
{
    if (checked && picture.IsOk())
        dc.DrawBitmap(wxBitmap(picture), 0, 0, true);
}

}  // namespace

// ---- wxSkinButton ----

wxIMPLEMENT_DYNAMIC_CLASS(wxSkinButton, wxSkinWindow);

// Events without an entry here are looked up in the table of wxSkinWindow next.
wxBEGIN_EVENT_TABLE(wxSkinButton, wxSkinWindow)
    EVT_LEFT_DOWN(wxSkinButton::OnLeftDown)
    EVT_LEFT_UP(wxSkinButton::OnLeftUp)
wxEND_EVENT_TABLE()

wxSkinButton::wxSkinButton() = default;

wxSkinButton::wxSkinButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name)
    : wxSkinWindow(parent, id, pos, size, style, name, skin::kButton)
{
    wxWindow::SetLabel(skin::StripAmpersands(label));
    Refresh(true, nullptr);
}

wxSkinButton::~wxSkinButton() = default;

void wxSkinButton::SetLabel(const wxString& label)
{
    wxWindow::SetLabel(label);
    Refresh(true, nullptr);
}

wxSize wxSkinButton::DoGetBestSize() const
{
    const wxString label = GetLabel();
    skin::Extent text;
    if (!label.empty()) {
        // The const_cast is needed because wxClientDC takes a non-const window; measuring changes
        // nothing in the button.
        wxClientDC dc(const_cast<wxSkinButton*>(this));
        text = ToExtent(dc.GetTextExtent(label));
    }
    // Without a valid picture this extent is only a placeholder: the null passed below makes the
    // rule fall back to its fixed size.
    const skin::Extent normal = ToExtent(m_normal.IsOk() ? m_normal.GetSize() : wxSize());
    return ToSize(skin::ButtonBestSize(!label.empty(), text, m_normal.IsOk() ? &normal : nullptr));
}

void wxSkinButton::DrawCustom(wxDC& dc)
{
    const wxString label = GetLabel();
    if (label.empty())
        return;
    // Set before the text is measured, so that the centring uses the font the label is drawn in.
    dc.SetFont(GetFont());
    const skin::Extent origin = skin::CentredLabelOrigin(ToExtent(GetSize()), ToExtent(dc.GetTextExtent(label)));
    dc.SetTextForeground(IsEnabled() ? GetForegroundColour() : wxGREY_PEN->GetColour());
    dc.DrawText(label, origin.width, origin.height);
}

void wxSkinButton::OnLeftDown(wxMouseEvent&)
{
    if (!IsEnabled() || !m_pressed.IsOk())
        return;
    // The pressed look lasts until the next paint; no state is kept.
    const wxSize size = GetSize();
    // wxImage::Scale needs a width and a height of at least 1.
    if (size.x < 1 || size.y < 1)
        return;
    wxClientDC dc(this);
    dc.DrawBitmap(wxBitmap(m_pressed.Scale(size.x, size.y)), 0, 0, false);
}

// No press is remembered, so a release inside the enabled button clicks it wherever the press
// began.
void wxSkinButton::OnLeftUp(wxMouseEvent& event)
{
    if (!IsEnabled())
        return;
    if (GetClientRect().Contains(event.GetPosition())) {
        Click();
        return;
    }
    // The window system grabs the pointer for the window a press began on,
    // so a release elsewhere reaches this button instead of the window under
    // the pointer. Hand it on when that window is another skinned button, as
    // if the release had been delivered there; elsewhere it clicks nothing.
    auto* under = dynamic_cast<wxSkinButton*>(wxFindWindowAtPoint(ClientToScreen(event.GetPosition())));
    // The cast gives null both for no window and for a window of another class. The target's own
    // enabled state is asked here, as the test at the top covered only this button.
    if (under && under != this && under->IsEnabled())
        under->Click();
}

void wxSkinButton::Click()
{
    // Only marks the button for painting; the next paint replaces the pressed picture that
    // OnLeftDown drew directly.
    Refresh(true, nullptr);
    // The capture is let go before the event goes out, so a handler that opens another window does
    // not run while this one holds the pointer.
    if (HasCapture())
        ReleaseMouse();
    Emit(this, wxEVT_BUTTON, 0, false);
}

// ---- wxSkinCheckBox ----

wxIMPLEMENT_DYNAMIC_CLASS(wxSkinCheckBox, wxSkinWindow);

wxBEGIN_EVENT_TABLE(wxSkinCheckBox, wxSkinWindow)
    EVT_LEFT_DOWN(wxSkinCheckBox::OnLeftDown)
wxEND_EVENT_TABLE()

wxSkinCheckBox::wxSkinCheckBox() = default;

wxSkinCheckBox::wxSkinCheckBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name)
    : wxSkinWindow(parent, id, pos, size, style, name, skin::kCheckBox)
{
    m_scale = false;
    wxWindow::SetLabel(skin::StripAmpersands(label));
    Refresh(true, nullptr);
}

wxSkinCheckBox::~wxSkinCheckBox() = default;

void wxSkinCheckBox::SetLabel(const wxString& label)
{
    wxWindow::SetLabel(label);
    Refresh(true, nullptr);
}

bool wxSkinCheckBox::GetValue() const
{
    return m_checked;
}

void wxSkinCheckBox::SetValue(bool value)
{
    // Taken whether or not the control is enabled; only the mouse handler looks at that.
    m_checked = value;
    Refresh(true, nullptr);
}

bool wxSkinCheckBox::IsChecked() const
{
    return m_checked;
}

// The label takes no part in the size: the picture alone decides, and without a valid one the rule
// answers 25 x 25.
wxSize wxSkinCheckBox::DoGetBestSize() const
{
    const skin::Extent normal = ToExtent(m_normal.IsOk() ? m_normal.GetSize() : wxSize());
    return ToSize(skin::CheckBoxBestSize(m_normal.IsOk() ? &normal : nullptr));
}

void wxSkinCheckBox::DrawCustom(wxDC& dc)
{
    DrawCheckMark(dc, m_checked, m_pressed);
}

void wxSkinCheckBox::OnLeftDown(wxMouseEvent&)
{
    // Changed before the event goes out, so its handlers read the new state.
    m_checked = IsEnabled() && !m_checked;
    // The payload is what wxCommandEvent::IsChecked reads, so handlers can use the event instead
    // of asking the control.
    Emit(this, wxEVT_CHECKBOX, m_checked ? 1 : 0, true);
    Refresh(true, nullptr);
}

// ---- wxSkinRadiobutton ----

wxIMPLEMENT_DYNAMIC_CLASS(wxSkinRadiobutton, wxSkinWindow);

wxBEGIN_EVENT_TABLE(wxSkinRadiobutton, wxSkinWindow)
    EVT_LEFT_DOWN(wxSkinRadiobutton::OnLeftDown)
wxEND_EVENT_TABLE()

wxSkinRadiobutton::wxSkinRadiobutton() = default;

wxSkinRadiobutton::wxSkinRadiobutton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                     const wxSize& size, long style, const wxString& name)
    : wxSkinWindow(parent, id, pos, size, style, name, skin::kRadioButton)
{
    m_scale = false;
    wxWindow::SetLabel(skin::StripAmpersands(label));
    Refresh(true, nullptr);
}

wxSkinRadiobutton::~wxSkinRadiobutton() = default;

void wxSkinRadiobutton::SetLabel(const wxString& label)
{
    wxWindow::SetLabel(label);
    Refresh(true, nullptr);
}

bool wxSkinRadiobutton::GetValue() const
{
    return m_selected;
}

void wxSkinRadiobutton::SetValue(bool value)
{
    m_selected = value;
    // Only selecting touches the siblings. DeselectGroup calls SetValue(false) on them, which
    // skips this branch, so the calls go no deeper than one level.
    if (value)
        DeselectGroup();
    Refresh(true, nullptr);
}

void wxSkinRadiobutton::DeselectGroup()
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    // Both lists get one entry per child in the same order, so an index answered by
    // RadioGroupToClear also finds the window.
    std::vector<wxWindow*> windows;
    std::vector<skin::GroupSibling> siblings;
    std::size_t self = 0;
    bool found = false;
    for (wxWindow* child : parent->GetChildren()) {
        if (child == this) {
            self = windows.size();
            found = true;
        }
        windows.push_back(child);
        // Children that are no radio buttons are entered too, because the group bit is tested on
        // them as well: one that carries it ends the run before it.
        siblings.push_back({dynamic_cast<wxSkinRadiobutton*>(child) != nullptr, child->HasFlag(wxRB_GROUP)});
    }
    if (!found)
        return;
    // The static_cast holds because the rule returns only indices whose isRadio came from a
    // successful dynamic_cast. For three radio buttons with the group bit on the first and third,
    // selecting the second clears the first alone.
    for (std::size_t index : skin::RadioGroupToClear(siblings, self))
        static_cast<wxSkinRadiobutton*>(windows[index])->SetValue(false);
}

// Without a valid picture the rule answers 0 x 0, where the check box still gets 25 x 25.
wxSize wxSkinRadiobutton::DoGetBestSize() const
{
    const skin::Extent normal = ToExtent(m_normal.IsOk() ? m_normal.GetSize() : wxSize());
    return ToSize(skin::RadioButtonBestSize(m_normal.IsOk() ? &normal : nullptr));
}

void wxSkinRadiobutton::DrawCustom(wxDC& dc)
{
    DrawCheckMark(dc, m_selected, m_pressed);
}

void wxSkinRadiobutton::OnLeftDown(wxMouseEvent&)
{
    if (IsEnabled() && !m_selected) {
        m_selected = true;
        // Sent before the group is cleared: a handler that reads the siblings still finds the
        // earlier choice selected, while this button already reports the new state.
        Emit(this, wxEVT_RADIOBUTTON, 1, true);
        DeselectGroup();
    } else {
        m_selected = false;
        Emit(this, wxEVT_RADIOBUTTON, 0, true);
    }
    Refresh(true, nullptr);
}
