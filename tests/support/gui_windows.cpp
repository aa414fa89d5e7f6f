/*
 * Puts real windows on the X display, drives them with simulated input and reads pixels and shapes
 * back from the X server. Steps that change a window or move the pointer end in Pump or PumpUntil,
 * because their events are handled only while the event loop runs. A TestFrame needs Settle()
 * before Grab, which copies whatever the screen shows at that moment and does not wait for
 * painting. LogCapture stands apart: it swaps the toolkit's active log target for as long as it
 * lives.
 */
#include "support/gui_windows.h"

#include <chrono>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/mstream.h>
#include <wx/sizer.h>

#include "support/gui_test.h"

using namespace std::chrono_literals;

namespace testsupport {

const wxColour kPanelGreen(0, 200, 0);

TestFrame::TestFrame()
{
    frame = new wxFrame(nullptr, wxID_ANY, "skin test", wxPoint(40, 40), wxSize(400, 300));
    panel = new wxPanel(frame, wxID_ANY);
    panel->SetBackgroundColour(kPanelGreen);
    // With proportion 0 in the sizer this strip keeps its height of 10, and the panel takes the
    // rest.
    auto* other = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 10));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    sizer->Add(other, 0, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Raise();
}

TestFrame::~TestFrame()
{
    // Destroy() only queues a top-level window for deletion; the pump gives the toolkit the chance
    // to delete it before the next test.
    frame->Destroy();
    Pump(20ms);
}

bool TestFrame::Settle()
{
    // The result tells only whether the frame came on screen within 5 s; the repaint and the
    // settling time follow either way.
    const bool shown = PumpUntil([&] { return frame->IsShownOnScreen(); }, 5s);
    frame->Update();
    Pump(200ms);
    return shown;
}

wxImage Solid(int w, int h, const wxColour& colour, int alpha)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    // A negative alpha leaves the picture without an alpha channel, while 0 adds one that is fully
    // transparent.
    if (alpha >= 0) {
        image.InitAlpha();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.SetAlpha(x, y, static_cast<unsigned char>(alpha));
    }
    return image;
}

bool WritePng(const wxImage& image, const std::string& path)
{
    return image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

std::string PngBytes(const wxImage& image)
{
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, wxBITMAP_TYPE_PNG))
        return {};
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

wxImage Grab(wxWindow* window)
{
    // From the root window: what the X server shows, with the shape and the
    // parent around it. (Reading the window's own client DC can show what was
    // drawn even when it never reached the screen.)
    gdk_display_sync(gdk_display_get_default());
    const wxRect rect = window->GetScreenRect();
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width, rect.height);
    if (!pixbuf)
        return wxImage();
    wxImage image(rect.width, rect.height);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            // Rows can be padded, so the stride leads to the next row, not width * channels: with
            // stride 16 and 3 channels, pixel (2, 1) starts at byte 22.
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

bool ShapeContains(wxWindow* window, int x, int y)
{
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    if (!gdk || !GDK_IS_X11_WINDOW(gdk) || !gdk_window_has_native(gdk))
        return true;  // no window of its own: nothing cuts it
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk));
    XSync(display, False);
    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, GDK_WINDOW_XID(gdk), ShapeBounding, &count, &ordering);
    bool inside = false;
    // Far edges are exclusive: a rectangle at x 10 with width 5 holds 10 to 14. One matching
    // rectangle is enough, and an empty list leaves `inside` false.
    for (int i = 0; i < count; ++i)
        if (x >= rects[i].x && x < rects[i].x + rects[i].width && y >= rects[i].y && y < rects[i].y + rects[i].height)
            inside = true;
    if (rects)
        XFree(rects);
    return inside;
}

bool ShapeSettles(wxWindow* window, int x, int y, bool inside)
{
    return PumpUntil([&] { return ShapeContains(window, x, y) == inside; }, 5s);
}

wxPoint Mouse::Centre(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    return window->ClientToScreen(wxPoint(size.x / 2, size.y / 2));
}

wxPoint Mouse::At(wxWindow* window, int x, int y)
{
    return window->ClientToScreen(wxPoint(x, y));
}

void Mouse::MoveTo(const wxPoint& screen)
{
    sim_.MouseMove(screen);
    Pump(30ms);
}

void Mouse::Down()
{
    sim_.MouseDown();
    Pump(30ms);
}

void Mouse::Up()
{
    sim_.MouseUp();
    Pump(30ms);
}

void Mouse::Drag(const wxPoint& from, const wxPoint& to, int steps)
{
    MoveTo(from);
    Down();
    if (steps < 1)
        steps = 1;
    // Multiplying before dividing spreads the rounding and lands exactly on `to`: from x 10 to 20
    // in 3 steps gives 13, 16, 20.
    for (int i = 1; i <= steps; ++i)
        MoveTo(wxPoint(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
    Up();
}

void Mouse::Click(const wxPoint& screen)
{
    MoveTo(screen);
    Down();
    Up();
}

class LogCapture::Target : public wxLog {
public:
    std::vector<std::string> messages;

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override
    {
        messages.push_back(msg.utf8_string());
    }
};

// Members are initialised in the order the class declares them, so target_ must stay declared
// before previous_, whose initialiser uses it.
LogCapture::LogCapture() : target_(new Target), previous_(wxLog::SetActiveTarget(target_)) {}

LogCapture::~LogCapture()
{
    // The old target goes back first, so that no message can reach a deleted one. Captures that
    // overlap must end in reverse order of creation.
    wxLog::SetActiveTarget(previous_);
    delete target_;
}

const std::vector<std::string>& LogCapture::Messages() const
{
    return target_->messages;
}

void LogCapture::Clear()
{
    target_->messages.clear();
}

bool LogCapture::HasMessage(const std::string& text) const
{
    for (const std::string& message : target_->messages)
        if (message == text)
            return true;
    return false;
}

std::string ColourText(const wxImage& image, int x, int y)
{
    if (!image.IsOk() || x >= image.GetWidth() || y >= image.GetHeight())
        return "outside";
    return ColourText(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)));
}

std::string ColourText(const wxColour& colour)
{
    return std::to_string(colour.Red()) + "," + std::to_string(colour.Green()) + "," + std::to_string(colour.Blue());
}

}  // namespace testsupport
