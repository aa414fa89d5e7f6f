/*
 * Gives a paint handler an off-screen bitmap and copies it to the window on destruction.
 */
#include "skin/skin_paint.h"

#include <wx/window.h>

namespace skin {

BufferedPaint::BufferedPaint(wxWindow* window) : m_screen(window)
{
    const wxSize client = window->GetClientSize();
    if (client.x < 1 || client.y < 1)
        return;
    m_bitmap = wxBitmap(client.x, client.y, 32);
    m_buffer = std::make_unique<wxMemoryDC>(m_bitmap);
}

BufferedPaint::~BufferedPaint()
{
    if (!m_buffer)
        return;
    // The bitmap must leave the memory DC before another DC draws it.
    m_buffer->SelectObject(wxNullBitmap);
    m_screen.DrawBitmap(m_bitmap, 0, 0, false);
}

}  // namespace skin
