#pragma once
// libVLC's instance arguments, and binding its video output to a native
// child window.

#include <cstdint>
#include <vector>

struct libvlc_media_player_t;

namespace platform {

// An X11 window id here.
using NativeWindowHandle = std::uintptr_t;

// The arguments libVLC's instance is made with.
std::vector<const char*> EngineArguments();

void BindVideoOutput(libvlc_media_player_t* player, NativeWindowHandle window);

}  // namespace platform
