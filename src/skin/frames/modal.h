#pragma once
// A top-level window made modal: every other top-level window of the program
// is disabled until it stops being modal (or is destroyed).

class wxWindow;

namespace skin {

// `modal` true disables every other enabled top-level window (shown or not)
// and remembers them; false enables exactly those again. Calls that change
// nothing (true twice, false when not modal) do nothing.
void MakeModal(wxWindow* window, bool modal);

bool IsModal(const wxWindow* window);

}  // namespace skin
