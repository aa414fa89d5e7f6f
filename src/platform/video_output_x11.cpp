#include "platform/video_output.h"

#include <vlc/vlc.h>

namespace platform {

void BindVideoOutput(libvlc_media_player_t* player, NativeWindowHandle window)
{
    libvlc_media_player_set_xwindow(player, static_cast<std::uint32_t>(window));
}

}  // namespace platform
