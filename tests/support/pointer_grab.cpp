#include "support/pointer_grab.h"

#include <chrono>

#include <gtk/gtk.h>

#include "support/gui_test.h"

using namespace std::chrono_literals;

namespace testsupport {

bool BreakPointerGrab(wxWindow* thief)
{
    GdkWindow* window = thief ? gtk_widget_get_window(thief->GetHandle()) : nullptr;
    if (!window)
        return false;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    // A second grab within the program replaces the first; the window system
    // tells the old grab's window that its grab is broken.
    const GdkGrabStatus status =
        gdk_seat_grab(seat, window, GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, nullptr, nullptr, nullptr);
    Pump(50ms);
    if (status == GDK_GRAB_SUCCESS)
        gdk_seat_ungrab(seat);
    Pump(30ms);
    return status == GDK_GRAB_SUCCESS;
}

}  // namespace testsupport
