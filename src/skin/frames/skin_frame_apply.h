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

}  // namespace skin
