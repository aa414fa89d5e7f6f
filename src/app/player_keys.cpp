// The player's keyboard shortcuts. Every key that stands for a button or
// the volume slider sends that control's own command event, so it runs the
// same handler with the same rules and debouncing as a click; the seek keys
// step the way the progress slider seeks.

#include <wx/event.h>
#include <wx/toplevel.h>

#include "app/capture_frame.h"
#include "app/main_frame.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_sliders.h"

namespace {

player::Key KeyOf(int code)
{
    switch (code) {
    case WXK_SPACE: return player::Key::kSpace;
    case WXK_LEFT: case WXK_NUMPAD_LEFT: return player::Key::kLeft;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return player::Key::kRight;
    case WXK_UP: case WXK_NUMPAD_UP: return player::Key::kUp;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return player::Key::kDown;
    case WXK_ESCAPE: return player::Key::kEscape;
    case WXK_NUMPAD_ADD: case WXK_ADD: return player::Key::kNumpadAdd;
    case WXK_NUMPAD_SUBTRACT: case WXK_SUBTRACT: return player::Key::kNumpadSubtract;
    default: return player::Key::kOther;
    }
}

// What a click on the control sends, processed at once by the control so
// that it travels up to the player like the click's own event.
void Send(wxWindow* control, wxEventType type, int value)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    if (type == wxEVT_SLIDER)
        event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

player::Shortcut ShortcutOfKeyEvent(const wxKeyEvent& event)
{
    const wxChar character = event.GetUnicodeKey();
    const bool withCommand = event.ControlDown() || event.AltDown() || event.MetaDown() || event.RawControlDown();
    return player::ShortcutFor(KeyOf(event.GetKeyCode()),
                               character == WXK_NONE ? U'\0' : static_cast<char32_t>(character), withCommand);
}

void wxMainFrame::TakeShortcutsOf(const std::vector<wxTopLevelWindow*>& others)
{
    // Key events go to the focused window first, a web view's page too; the
    // char hook reaches its top-level window before any of them. The list
    // and map windows are the player's children, which the hook would climb
    // to anyway; each is bound all the same, so that the keys do not hang
    // on who owns whom.
    auto onKey = [this](wxKeyEvent& event) {
        if (!HandleShortcut(ShortcutOfKeyEvent(event)))
            event.Skip();
    };
    Bind(wxEVT_CHAR_HOOK, onKey);
    for (wxTopLevelWindow* frame : others) {
        if (frame)
            frame->Bind(wxEVT_CHAR_HOOK, onKey);
    }
    // The picture window is modal: the others take no keys while it is up,
    // and of its own keys only Escape means anything.
    if (controls_.captureWindow) {
        controls_.captureWindow->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            const player::Shortcut shortcut = ShortcutOfKeyEvent(event);
            if (shortcut != player::Shortcut::kCloseCapture || !HandleShortcut(shortcut))
                event.Skip();
        });
    }
}

bool wxMainFrame::HandleShortcut(player::Shortcut shortcut)
{
    if (!windows_)
        return false;
    const PlayerControls& c = controls_;
    wxSkinButton* button = nullptr;
    switch (shortcut) {
    case player::Shortcut::kNone: return false;
    case player::Shortcut::kPlayPause:
        // Play and pause share a place and an id; the shown one is the
        // button a click would reach.
        button = c.btnPause->IsShown() ? c.btnPause : c.btnPlay;
        break;
    case player::Shortcut::kStop: button = c.btnStop; break;
    case player::Shortcut::kNext: button = c.btnNext; break;
    case player::Shortcut::kPrevious: button = c.btnPrevious; break;
    case player::Shortcut::kFaster: button = c.btnFaster; break;
    case player::Shortcut::kSlower: button = c.btnSlower; break;
    case player::Shortcut::kCapture: button = c.btnCapture; break;
    case player::Shortcut::kExpand: button = c.btnExpand; break;
    case player::Shortcut::kMarkIn: button = c.btnMarkIn; break;
    case player::Shortcut::kMarkOut: button = c.btnMarkOut; break;
    case player::Shortcut::kSeekBack: SeekBy(-player::kSeekStepMs); return true;
    case player::Shortcut::kSeekForward: SeekBy(player::kSeekStepMs); return true;
    case player::Shortcut::kVolumeUp:
    case player::Shortcut::kVolumeDown: {
        const int step = shortcut == player::Shortcut::kVolumeUp ? player::kVolumeStep : -player::kVolumeStep;
        const int volume = player::SteppedVolume(c.slnVolume->GetValue(), step);
        c.slnVolume->SetValue(volume);
        c.slnVolume->Refresh();
        Send(c.slnVolume, wxEVT_SLIDER, volume);
        return true;
    }
    case player::Shortcut::kCloseCapture:
        if (!c.captureWindow || !c.captureWindow->IsShown())
            return false;
        c.captureWindow->OnCloseBox();
        return true;
    }
    if (!button || !button->IsEnabled())
        return true;
    Send(button, wxEVT_BUTTON, 0);
    return true;
}

void wxMainFrame::SeekBy(std::int64_t stepMs)
{
    const int state = engine_->GetState();
    if (state != STATE_PLAYING && state != STATE_PAUSED)
        return;
    if (engine_->GetKind() == KIND_TS) {
        const float position = player::SteppedPosition(engine_->GetPosition(), engine_->GetStreamDuration(), stepMs);
        if (position >= 0.0f)
            engine_->SetPosition(position);
    } else {
        const std::int64_t time = player::SteppedTime(engine_->GetTime(), engine_->GetLength(), stepMs);
        if (time >= 0)
            engine_->SetTime(time);
    }
    Post(wxEVT_TIME_UPDATE);
}
