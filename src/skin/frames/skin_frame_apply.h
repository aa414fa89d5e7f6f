#pragma once
// The frame half of the registry's ApplySkins. It lives with the frames
// (which build on the controls, which build on the registry) and is handed
// to the registry when the first skinned frame is made: a registered frame
// always exists before ApplySkins can reach it.

#include <wx/string.h>

class wxSkinFrameBase;
class wxSkinRegistry;
class wxWindow;
struct wxSkinFrameDef;
struct wxSkinSimpleFrameDef;

namespace skin {

// False, and the window left alone, when it is not a frame of the kind the
// definition is for.
bool ApplySimpleFrameDef(wxSkinRegistry& registry, wxWindow* window, const wxSkinSimpleFrameDef& def);
bool ApplyFrameDef(wxSkinRegistry& registry, wxWindow* window, const wxSkinFrameDef& def);

void InstallFrameApplier();

// LAYOUT HOOK: builds the frame's client layout from a layout description
// text (the text the skin's "guibuilder" reference names) and hands its top
// sizer to the frame's SetClientSizer; registered windows named by the text
// are placed, not created. The layout-string builder is not wired in yet:
// until it is, this does nothing and the frame keeps its client area as is.
void ApplyFrameLayout(wxSkinFrameBase* frame, const wxString& layoutText);

}  // namespace skin
