/*
 * Starts openbox if PATH has it, and asks GDK which hints the window manager announces.
 */
#include "support/desktop/window_manager.h"

#include <gdk/gdkx.h>

namespace desktop {

WindowManager::WindowManager()
{
    const std::string program = FindInPath("openbox");
    if (!program.empty())
        openbox_.Start({program, "--sm-disable"}, Launch());
}

bool WindowManager::Supports(const char* hint)
{
    GdkScreen* screen = gdk_screen_get_default();
    // The X11 query applies only to an X11 screen.
    return GDK_IS_X11_SCREEN(screen) && gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern(hint, FALSE));
}

}  // namespace desktop
