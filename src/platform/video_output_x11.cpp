#include "platform/video_output.h"

#include <vlc/vlc.h>

namespace platform {

std::vector<const char*> EngineArguments()
{
    // No plug-in path: here libVLC finds its plug-ins where it was installed.
    return {"-I", "dumy", "--ignore-config"};
}

void BindVideoOutput(libvlc_media_player_t* player, NativeWindowHandle window)
{
    libvlc_media_player_set_xwindow(player, static_cast<std::uint32_t>(window));
}

}  // namespace platform
