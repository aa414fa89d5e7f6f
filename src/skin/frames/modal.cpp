/*
 * Keeps, for each modal window, the list of top-level windows it disabled, and enables them again
 * when the window stops being modal or is destroyed. The destroy handler is bound only while the
 * window has an entry.
 */
#include "skin/frames/modal.h"

#include <map>
#include <vector>

#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace skin {

namespace {

// Windows disabled for each modal window. Weak: a disabled window may be
// destroyed while the modal one lives.
using Disabled = std::vector<wxWeakRef<wxWindow>>;

std::map<const wxWindow*, Disabled>& ModalWindows()
{
    static std::map<const wxWindow*, Disabled> windows;
    return windows;
}

void EnableAgain(Disabled& disabled)
{
    for (wxWeakRef<wxWindow>& window : disabled)
        if (window)
            window->Enable();
    disabled.clear();
}

void OnModalDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    auto found = ModalWindows().find(window);
    // Destroy events are command events and travel up from child windows, so only the window's own
    // event may release the others.
    if (window && event.GetWindow() == window && found != ModalWindows().end()) {
        EnableAgain(found->second);
        ModalWindows().erase(found);
    }
}

}  // namespace

void MakeModal(wxWindow* window, bool modal)
{
    if (!window)
        return;
    auto found = ModalWindows().find(window);
    if (!modal) {
        if (found == ModalWindows().end())
            return;
        EnableAgain(found->second);
        ModalWindows().erase(found);
        window->Unbind(wxEVT_DESTROY, &OnModalDestroyed);
        return;
    }
    if (found != ModalWindows().end())
        return;
    Disabled& disabled = ModalWindows()[window];
    for (wxWindow* other : wxTopLevelWindows) {
        // Windows already disabled are not recorded, so modal windows can nest: if A is modal and
        // then B, B records A but not those A disabled, and ending B enables A alone.
        if (other == window || !other->IsEnabled())
            continue;
        other->Disable();
        disabled.emplace_back(other);
    }
    window->Bind(wxEVT_DESTROY, &OnModalDestroyed);
}

bool IsModal(const wxWindow* window)
{
    return ModalWindows().count(window) != 0;
}

}  // namespace skin
