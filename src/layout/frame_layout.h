#pragma once
// The skin registry's layout step for a frame whose definition names a
// layout text.

#include <functional>

#include <wx/string.h>

#include "skin/skin_description.h"

class wxWindow;
class wxSizer;

namespace layout {

// Builds `frame`'s content from the layout text: parses it, hands every
// registered window whose name the text uses as a label to the builder as a
// stub (in name order, so that clashing names resolve the same way on every
// run), realizes the layout, and passes the top sizer to `setClientSizer`
// (the frame's SetClientSizer). A sizer it refuses is deleted. False when
// the layout could not be realized or was refused; the builder has logged
// its own messages.
bool ApplyFrameLayout(wxWindow* frame, const wxString& text, const wxSkinTable<wxWindow*>& windows,
                      const std::function<bool(wxSizer*)>& setClientSizer);

}  // namespace layout
