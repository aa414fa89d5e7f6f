/*
 * Asks the X server for window ids and stacking order over GDK's own display connection. Both
 * index functions look up the id from Xid in a list that runs from bottom to top, so of two
 * windows the one with the higher index lies above.
 */
#include "support/desktop/x_windows.h"

#include <algorithm>
#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace desktop {

unsigned long Xid(wxWindow* window)
{
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    // The widget has no GDK window until it is realized.
    return gdk ? GDK_WINDOW_XID(gdk) : 0;
}

int StackIndex(wxWindow* window)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Atom property = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> stack;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        const auto* ids = reinterpret_cast<const Window*>(data);
        // Xlib hands over 32-bit items as an array of longs, the size of Window, so they can be
        // copied as they are.
        stack.assign(ids, ids + count);
        XFree(data);
    }
    const auto it = std::find(stack.begin(), stack.end(), Xid(window));
    // In a stack of A, B, C the window C has index 2.
    return it == stack.end() ? -1 : static_cast<int>(it - stack.begin());
}

int RootStackIndex(wxWindow* window)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int index = -1;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        // Only direct children of the root are compared. A window manager that puts windows into
        // frames of its own makes them grandchildren, and the index stays -1.
        for (unsigned int i = 0; i < count; ++i)
            if (children[i] == Xid(window))
                index = static_cast<int>(i);
        XFree(children);
    }
    return index;
}

wxPoint ShownAt(wxWindow* window)
{
    return window->ClientToScreen(wxPoint(0, 0));
}

std::string Text(const wxPoint& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

}  // namespace desktop
