/*
 * Realizes a layout text in a frame with already existing windows as stubs, and gives the finished
 * sizer to the frame or deletes it.
 */
#include "layout/frame_layout.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/sizer.h>
#include <wx/window.h>

#include "layout/gui_builder.h"

bool layout::ApplyFrameLayout(wxWindow* frame, const wxString& text, const wxSkinTable<wxWindow*>& windows,
                              const std::function<bool(wxSizer*)>& setClientSizer)
{
    wxGuiBuilder builder(text);
    builder.Parse(frame, -1, true);

    std::vector<std::pair<wxString, wxWindow*>> named(windows.begin(), windows.end());
    std::sort(named.begin(), named.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    for (const auto& [name, window] : named)
        if (window && builder.HasLabel(name))
            builder.RegisterStub(wxGbWindowStub(name, window));

    // The tree parsed above is kept, since HasLabel chose the stubs from it. The -1 leaves the
    // numbering of new windows to the toolkit.
    if (!builder.Realize(frame, -1, false))
        return false;
    wxSizer* sizer = builder.GetTopSizer();
    if (setClientSizer && setClientSizer(sizer))
        return true;
    delete sizer;
    return false;
}
