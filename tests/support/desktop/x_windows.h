#pragma once
// The toolkit's top-level windows as the X server sees them.

#include <string>

#include <wx/gdicmn.h>
#include <wx/window.h>

namespace desktop {

// The X window of a shown top-level window; 0 before it is realized. An
// unsigned long is what Xlib's Window is.
unsigned long Xid(wxWindow* window);
// Bottom to top in the window manager's _NET_CLIENT_LIST_STACKING; -1 when
// it is not there.
int StackIndex(wxWindow* window);
// Bottom to top among the root's children: with no window manager, the
// stacking of the top-level windows themselves; -1 when not among them.
int RootStackIndex(wxWindow* window);
// Where the window system shows a top-level window's corner (the toolkit's
// record can lag behind under a window manager).
wxPoint ShownAt(wxWindow* window);
// "x,y", for failure messages.
std::string Text(const wxPoint& p);

}  // namespace desktop
