#pragma once
// Binding libVLC's video output to a native child window.

#include <cstdint>

struct libvlc_media_player_t;

namespace platform {

// An X11 window id here.
using NativeWindowHandle = std::uintptr_t;

void BindVideoOutput(libvlc_media_player_t* player, NativeWindowHandle window);

}  // namespace platform
