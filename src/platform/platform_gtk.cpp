#include "platform/platform_gui.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/stdpaths.h>
#include <wx/window.h>

namespace platform {

NativeWindowHandle NativeVideoWindow(wxWindow* window)
{
    if (!window)
        return 0;
    GtkWidget* widget = window->GetHandle();
    if (!widget || !gtk_widget_get_realized(widget))
        return 0;
    GdkWindow* gdk = gtk_widget_get_window(widget);
    if (!gdk || !GDK_IS_X11_WINDOW(gdk))
        return 0;
    // libVLC needs a server-side window of its own to draw into.
    if (!gdk_window_ensure_native(gdk))
        return 0;
    return static_cast<NativeWindowHandle>(GDK_WINDOW_XID(gdk));
}

void RaiseWindow(wxWindow* window)
{
    if (window)
        window->Raise();
}

void ShowMessageBox(const wxString& text, const wxString& caption)
{
    // GTK's native message dialog leaves the title empty when the caption is
    // the toolkit's default one ("Message"); the generic dialog always sets it.
    wxGenericMessageDialog dialog(nullptr, text, caption, wxOK | wxCENTRE);
    dialog.ShowModal();
}

wxString PicturesFolder()
{
    return wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Pictures);
}

}  // namespace platform
