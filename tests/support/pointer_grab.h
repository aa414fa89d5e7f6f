#pragma once
// Breaking a control's mouse capture the way the window system does when
// another part of the program (a menu, a drag and drop) grabs the pointer.

#include <wx/window.h>

namespace testsupport {

// Grabs the pointer for `thief` (a shown window of this program), runs the
// event loop so the window holding the capture hears that it lost it, then
// lets the grab go. False if the window system refused the grab.
bool BreakPointerGrab(wxWindow* thief);

}  // namespace testsupport
