#pragma once
// A paint drawn off screen and copied to the window in one go, so that the
// skinned windows do not flicker. The buffer is a 32-bit bitmap of our own
// rather than the toolkit's buffered paint: on GTK 3, once a window is native
// (shaping makes it so), copies of a 24-bit bitmap stop reaching the screen
// after the first paint.

#include <memory>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

namespace skin {

class BufferedPaint {
public:
    // Only from a paint handler.
    explicit BufferedPaint(wxWindow* window);
    ~BufferedPaint();
    BufferedPaint(const BufferedPaint&) = delete;
    BufferedPaint& operator=(const BufferedPaint&) = delete;

    // False for a window without area: then there is nothing to draw on.
    bool IsOk() const { return m_buffer != nullptr; }
    wxDC& Dc() { return *m_buffer; }

private:
    wxPaintDC m_screen;
    wxBitmap m_bitmap;
    std::unique_ptr<wxMemoryDC> m_buffer;
};

}  // namespace skin
