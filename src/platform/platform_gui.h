#pragma once
// Window-system services for the windows of the program.

#include <wx/string.h>

#include "platform/video_output.h"

class wxWindow;

namespace platform {

// The native window that video is drawn into. The toolkit creates it only
// once the window is realized (shown); 0 before that.
NativeWindowHandle NativeVideoWindow(wxWindow* window);

// Brings a top-level window to the top of the stack without moving or
// resizing it.
void RaiseWindow(wxWindow* window);

// A modal message box with an OK button, centred, without a parent window.
// The caption is always shown as the title.
void ShowMessageBox(const wxString& text, const wxString& caption);

// The user's pictures folder.
wxString PicturesFolder();

}  // namespace platform
