/*
 * Runs a viewer process on a virtual X screen and lets a test drive and observe it from outside.
 * Start brings up the screen, the X connection, an optional window manager, the maps server and
 * finally the viewer, since each step needs the ones before it. Input goes out through Desktop as
 * synthetic pointer and key events, and results come back by polling windows and pixels. What the
 * map page reports arrives in a handler that fills lists under a mutex, and the getters copy those
 * lists under the same mutex. The destructor ends the processes and the server before it removes
 * the home folder.
 */
#include "e2e/viewer_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "support/png_encode.h"

namespace e2e {

namespace {

Atom AtomOf(::Display* d, const char* name)
{
    return XInternAtom(d, name, False);
}

// Asks for zero bytes of the property, so only its existence is tested: the server answers with
// type None when the window lacks it. An empty property still counts as present.
bool HasProperty(::Display* d, Window w, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data) !=
        Success)
        return false;
    // Xlib can hand back a buffer even when no bytes were requested, so it is released before the
    // answer is given.
    if (data)
        XFree(data);
    return type != None;
}

// The client inside a window manager's frame: the descendant with WM_STATE.
Window ClientIn(::Display* d, Window w, int depth = 0)
{
    static thread_local Atom wmState = None;
    if (wmState == None)
        wmState = AtomOf(d, "WM_STATE");
    if (HasProperty(d, w, wmState))
        return w;
    // The window itself is tested before this limit, so depths 0 to 4 are examined and nothing
    // below them. That bounds the round trips spent on toolkits with deep window trees.
    if (depth > 3)
        return 0;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return 0;
    // Depth first, stopping at the first match. The child array belongs to Xlib and is freed only
    // after the loop has finished with it.
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = ClientIn(d, children[i], depth + 1);
    if (children)
        XFree(children);
    return found;
}

// Xlib's default handler prints the error and exits the process. With this one installed, a call
// on a vanished window merely fails, so callers have to look at return values.
int IgnoreErrors(::Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

Desktop::~Desktop()
{
    if (display_)
        XCloseDisplay(display_);
}

// Returns false both when the display cannot be opened and when it lacks the XTest extension,
// which all the input methods need. The error handler it installs is global to the process, not
// tied to this connection.
bool Desktop::Open(const std::string& display)
{
    display_ = XOpenDisplay(display.c_str());
    if (!display_)
        return false;
    // Windows come and go under our feet; a vanished one is not an error.
    XSetErrorHandler(IgnoreErrors);
    int event, error, major, minor;
    return XTestQueryExtension(display_, &event, &error, &major, &minor);
}

// Flushes the queued requests and waits until the server has processed them. Without it the sleeps
// between input events would run while the events still sat in Xlib's buffer.
void Desktop::Sync()
{
    XSync(display_, False);
}

// Prefers the window manager's own list and falls back to walking the root's children. Both come
// bottom to top, so a caller that stops at the first match gets the lowest matching window.
std::vector<Window> Desktop::TopLevels()
{
    std::vector<Window> out;
    // A window manager keeps the list of its clients in stacking order.
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 4096 windows are read. A present but empty list
    // also ends here, with an empty result and no tree walk.
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), AtomOf(display_, "_NET_CLIENT_LIST_STACKING"), 0,
                           4096, False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
        type == XA_WINDOW && data) {
        // Xlib delivers format 32 items as an array of longs, whatever the size of a long, which
        // is why the buffer can be read as Window values.
        const Window* clients = reinterpret_cast<const Window*>(data);
        for (unsigned long i = 0; i < items; ++i)
            if (Mapped(clients[i]))
                out.push_back(clients[i]);
        XFree(data);
        return out;
    }
    if (data)
        XFree(data);
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
        return out;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        // A window can vanish between the tree query and this call, so a failed lookup skips it
        // just like a hidden one. InputOnly windows show no pixels and are left out too.
        if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable || a.c_class == InputOnly)
            continue;
        // Without a window manager nothing is framed and nothing has WM_STATE.
        Window client = ClientIn(display_, children[i]);
        // WM_CLASS marks a window that an application set up for itself. Children with neither
        // property, such as bare helper windows, are dropped below.
        if (!client && HasProperty(display_, children[i], XA_WM_CLASS))
            client = children[i];
        if (!client)
            continue;
        out.push_back(client);
    }
    if (children)
        XFree(children);
    return out;
}

// Reads the UTF-8 title first and the older WM_NAME only when that is missing. A window with
// neither gives an empty string, as does one that is already gone.
std::string Desktop::Title(Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, w, AtomOf(display_, "_NET_WM_NAME"), 0, 1024, False,
                           AtomOf(display_, "UTF8_STRING"), &type, &format, &items, &after, &data) == Success &&
        data && type != None) {
        title.assign(reinterpret_cast<char*>(data), items);
    } else {
        char* name = nullptr;
        if (XFetchName(display_, w, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    if (data)
        XFree(data);
    return title;
}

std::string Desktop::InstanceName(Window w)
{
    // Zeroed so that both name pointers start out null. On success Xlib allocates the two strings
    // separately, and each has to be freed.
    XClassHint hint{};
    std::string name;
    if (XGetClassHint(display_, w, &hint)) {
        if (hint.res_name)
            name = hint.res_name;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return name;
}

// Returns an all-zero rectangle when the window is gone, so a caller can recognise failure by a
// width of 0.
Rect Desktop::Geometry(Window w)
{
    Rect r;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, w, &a))
        return r;
    Window child;
    // The attributes hold a position relative to the parent, which is the frame under a window
    // manager. Translating the window's own origin to the root gives true screen coordinates in
    // both cases.
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &r.x, &r.y, &child);
    r.width = a.width;
    r.height = a.height;
    return r;
}

std::string Desktop::Describe()
{
    std::string out;
    for (Window w : TopLevels()) {
        const Rect r = Geometry(w);
        char line[512];
        std::snprintf(line, sizeof line, "0x%lx \"%s\" %s at %d,%d size %dx%d\n", w, Title(w).c_str(),
                      InstanceName(w).c_str(), r.x, r.y, r.width, r.height);
        out += line;
    }
    return out;
}

bool Desktop::Mapped(Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
}

// Relies on the client having set _NET_WM_PID itself; returns -1 when it did not or when the
// window is gone.
pid_t Desktop::ProcessOf(Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(display_, w, AtomOf(display_, "_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data && items == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Looks at least once, even with a time-out of 0. The time is checked only between rounds, so a
// slow match function can overrun the limit.
Window Desktop::WaitFor(const std::function<bool(Window)>& match, int timeoutMs)
{
    const auto start = Clock::now();
    do {
        for (Window w : TopLevels())
            if (match(w))
                return w;
        SleepMs(25);
    } while (MsSince(start) < timeoutMs);
    return 0;
}

Window Desktop::WaitForTitle(const std::string& title, int timeoutMs)
{
    return WaitFor([&](Window w) { return Title(w) == title; }, timeoutMs);
}

Window Desktop::WaitForSize(int width, int height, int timeoutMs)
{
    return WaitFor(
        [&](Window w) {
            const Rect r = Geometry(w);
            return r.width == width && r.height == height;
        },
        timeoutMs);
}

// A window that is merely unmapped counts as gone, because Mapped is false for both. Unlike
// WaitFor, this checks the clock first, so a time-out of 0 returns false without looking.
bool Desktop::WaitGone(Window w, int timeoutMs)
{
    const auto start = Clock::now();
    while (MsSince(start) < timeoutMs) {
        if (!Mapped(w))
            return true;
        SleepMs(25);
    }
    return false;
}

void Desktop::MoveTo(int x, int y)
{
    // Screen -1 means the one the pointer is already on; the coordinates are absolute.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    Sync();
}

void Desktop::Click(int x, int y, int button)
{
    MoveTo(x, y);
    // Gives the client time to handle the motion, so that the widget under the pointer is known
    // before the button goes down.
    SleepMs(40);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    Sync();
    SleepMs(40);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    Sync();
}

// The two presses come about 60 ms apart (20 held, 40 released), with no movement between them, so
// that a toolkit joins them into one double click.
void Desktop::DoubleClick(int x, int y)
{
    MoveTo(x, y);
    SleepMs(40);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        Sync();
        SleepMs(20);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        Sync();
        SleepMs(40);
    }
}

// Moves in small steps with the button held, because toolkits begin a drag only after seeing
// motion past a threshold; a single jump may not look like one.
void Desktop::Drag(int x0, int y0, int x1, int y1)
{
    MoveTo(x0, y0);
    SleepMs(50);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    Sync();
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        SleepMs(25);
        // Multiplying before dividing keeps the integer steps even and makes the last one exact:
        // from 100 to 150 the first stop is 100 + 50 * 1 / 12 = 104 and the twelfth is 150.
        MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    }
    // Lets the client process the last motion, so that the drop happens at the end point and not
    // at an earlier step.
    SleepMs(60);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    Sync();
}

// Splits off the modifiers, presses them in order, taps the key and releases the modifiers in
// reverse, as a hand would. "Control_L+l" holds Control_L while l is tapped.
void Desktop::Key(const std::string& keys)
{
    std::vector<KeyCode> held;
    std::string rest = keys;
    // A '+' at the very end is not taken as a separator, so the text after the last split is never
    // empty unless the input was.
    for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
        const KeyCode modifier = XKeysymToKeycode(display_, XStringToKeysym(rest.substr(0, plus).c_str()));
        if (modifier)
            held.push_back(modifier);
        rest = rest.substr(plus + 1);
    }
    const KeySym sym = XStringToKeysym(rest.c_str());
    const KeyCode code = XKeysymToKeycode(display_, sym);
    // The keyboard map has no key for this name. Leaving here, before anything is pressed, means
    // no modifier stays held down.
    if (!code)
        return;
    // The keycode alone produces the unshifted symbol. For "A" on a US layout the key's first
    // level is "a", which differs from the symbol wanted, so Shift is held as well.
    if (XkbKeycodeToKeysym(display_, code, 0, 0) != sym)
        held.push_back(XKeysymToKeycode(display_, XK_Shift_L));
    for (KeyCode m : held)
        XTestFakeKeyEvent(display_, m, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    Sync();
    SleepMs(15);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    for (auto m = held.rbegin(); m != held.rend(); ++m)
        XTestFakeKeyEvent(display_, *m, False, CurrentTime);
    Sync();
    SleepMs(15);
}

void Desktop::Type(const std::string& text, int perKeyMs)
{
    // XStringToKeysym takes names, not characters. Letters and digits are their own names, but
    // punctuation has to be spelled out, so a new symbol in typed text needs an entry here.
    static const std::map<char, const char*> names = {
        {'/', "slash"}, {'.', "period"}, {'_', "underscore"}, {'-', "minus"}, {' ', "space"}, {':', "colon"}};
    for (char c : text) {
        const auto named = names.find(c);
        if (named != names.end()) {
            Key(named->second);
        } else {
            const char s[2] = {c, 0};
            Key(s);
        }
        SleepMs(perKeyMs);
    }
}

// Only asks for the window to close; the client may refuse or show a question first. Use WaitGone
// to learn whether it went.
void Desktop::Close(Window w, bool throughWindowManager)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.format = 32;
    if (throughWindowManager) {
        e.xclient.window = w;
        e.xclient.message_type = AtomOf(display_, "_NET_CLOSE_WINDOW");
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = 2;  // a pager or a user's direct action
        // The request goes to the root window with the substructure masks because that is where a
        // window manager listens; the window to be closed is named inside the event.
        XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &e);
    } else {
        e.xclient.window = w;
        e.xclient.message_type = AtomOf(display_, "WM_PROTOCOLS");
        e.xclient.data.l[0] = static_cast<long>(AtomOf(display_, "WM_DELETE_WINDOW"));
        e.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events that client selected.
        XSendEvent(display_, w, False, NoEventMask, &e);
    }
    Sync();
}

uint32_t Desktop::Pixel(int x, int y)
{
    return MeanColour({x, y, 1, 1});
}

// Reads from the root window, so the result is what is visible on screen, including other windows
// lying on top. Returns 0 when the image cannot be fetched, which looks the same as black.
uint32_t Desktop::MeanColour(const Rect& r)
{
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long sum[3] = {0, 0, 0};
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Assumes a true-colour visual with red in bits 16 to 23, green in 8 to 15 and blue in
            // 0 to 7.
            sum[0] += (p >> 16) & 0xff;
            sum[1] += (p >> 8) & 0xff;
            sum[2] += p & 0xff;
        }
    XDestroyImage(image);
    const unsigned long n = static_cast<unsigned long>(r.width) * r.height;
    // Each channel is averaged by itself and rounded down: one pixel of 0xFF0000 and one of
    // 0x000000 give 255 / 2 = 127, hence 0x7F0000.
    return static_cast<uint32_t>((sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n));
}

bool Desktop::SavePng(const std::string& path)
{
    XWindowAttributes root;
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &root);
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), 0, 0, root.width, root.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    // Packed rows from the top, three bytes a pixel in the order red, green, blue, without
    // padding; this is the layout handed to the encoder.
    std::string rgb;
    rgb.reserve(static_cast<size_t>(root.height) * root.width * 3);
    for (int y = 0; y < root.height; ++y) {
        for (int x = 0; x < root.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            rgb += static_cast<char>((p >> 16) & 0xff);
            rgb += static_cast<char>((p >> 8) & 0xff);
            rgb += static_cast<char>(p & 0xff);
        }
    }
    XDestroyImage(image);
    const std::string png = testsupport::EncodePngRgb(root.width, root.height, rgb);
    if (png.empty())
        return false;
    std::ofstream out(path, std::ios::binary);
    out << png;
    return static_cast<bool>(out);
}

// A window manager that follows EWMH sets this property on the root once it has taken over the
// screen, so it tells more than a running process would.
bool IsWindowManagerRunning(Desktop& desktop)
{
    ::Display* d = desktop.X();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), AtomOf(d, "_NET_SUPPORTING_WM_CHECK"), 0, 1,
                                          False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
                       data && items == 1;
    if (data)
        XFree(data);
    return found;
}

// ---- one run of the viewer ----

namespace {

// ["a","b",3] as strings; enough for the page's arguments.
std::vector<std::string> JsonStrings(const std::string& body)
{
    std::vector<std::string> out;
    std::string current;
    bool quoted = false, any = false;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (quoted) {
            // A backslash makes the next character literal, so an escaped quote does not end the
            // string.
            if (c == '\\' && i + 1 < body.size())
                current += body[++i];
            else if (c == '"')
                quoted = false;
            else
                current += c;
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ',' || c == ']') {
            // The flag tells an empty string from no element at all: [""] gives one empty entry,
            // while [] gives none.
            if (any)
                out.push_back(current);
            current.clear();
            any = false;
        } else if (c != '[' && c != ' ') {
            current += c;
            any = true;
        }
    }
    return out;
}

}  // namespace

ViewerRun::ViewerRun() = default;

// The viewer goes first, while the things it talks to still exist. The server is stopped here
// because its handler writes to members that are destroyed before maps_ is. The home folder goes
// last, when the processes that might write to it have been killed.
ViewerRun::~ViewerRun()
{
    viewer_.Kill();
    clipboard_.Kill();
    windowManager_.Kill();
    if (maps_)
        maps_->Stop();
    RemoveTree(home_);
}

// On failure it sets error, which must not be null, and returns false. Whatever had started by
// then keeps running until the destructor.
bool ViewerRun::Start(const RunOptions& options, std::string* error)
{
    options_ = options;
    ::mkdir(options_.outputDir.c_str(), 0755);
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    if (!screen_.Start(options_.width, options_.height, options_.outputDir + "/xvfb.log"))
        return fail("Xvfb did not start");
    if (!desktop_.Open(screen_.Name()))
        return fail("cannot open " + screen_.Name() + " with the X test extension");
    if (options_.windowManager) {
        if (!windowManager_.Start({"openbox", "--sm-disable"}, {{"DISPLAY", screen_.Name()}},
                                  options_.outputDir + "/openbox.log"))
            return fail("openbox did not start");
        const auto start = Clock::now();
        // The process exists before it manages the screen. Waiting up to 10 seconds here keeps the
        // viewer from mapping its windows unframed.
        while (!IsWindowManagerRunning(desktop_) && MsSince(start) < 10000)
            SleepMs(50);
        if (!IsWindowManagerRunning(desktop_))
            return fail("openbox does not manage the screen");
    }
    maps_ = std::make_unique<testsupport::FakeMapsServer>();
    // Installed before the server starts, so that no early report is lost. The time is taken
    // before the lock, so waiting for the mutex does not shift it.
    maps_->SetReportHandler([this](const testsupport::FakeMapsReport& r) {
        const auto now = Clock::now();
        std::lock_guard<std::mutex> lock(mutex_);
        if (r.kind == "page") {
            // A page seen for the first time gets the current map size as its number (0, then 1,
            // and so on); for a known page emplace changes nothing and the old number is found.
            const int page = pages_.emplace(r.page, static_cast<int>(pages_.size())).first->second;
            calls_.push_back(PageCall{r.tag, JsonStrings(r.body), now, page, r.seq});
        }
        else if (r.kind == "error")
            errors_.push_back(r.body);
        else if (r.kind == "loaded" && loadedAt_ == Clock::time_point{})
            loadedAt_ = now;
    });
    if (!maps_->Start())
        return fail("the fake maps server did not start");
    home_ = MakeTempDir("orvana-e2e-home.");
    if (home_.empty())
        return fail("no home folder");
    const std::string locale = options_.locale.empty() ? "C.UTF-8" : options_.locale;
    // A sound device that takes everything: the test machine has none, and
    // without one libVLC's audio path fails and logs on every recording.
    const std::string alsa = options_.outputDir + "/asound.conf";
    std::ofstream(alsa) << "pcm.!default { type null }\nctl.!default { type hw card 0 }\n";
    // The home and XDG folders all lie in the temporary home, so a run neither reads nor changes
    // the real user's settings and caches.
    std::map<std::string, std::string> env = {
        {"DISPLAY", screen_.Name()},
        {"HOME", home_},
        {"XDG_CONFIG_HOME", home_ + "/.config"},
        {"XDG_CACHE_HOME", home_ + "/.cache"},
        {"XDG_DATA_HOME", home_ + "/.local/share"},
        {"XDG_RUNTIME_DIR", ""},
        {"LC_ALL", locale},
        {"LANG", locale},
        {"ORVANA_MAPS_SERVER", maps_->Origin()},
        {"ORVANA_MAPS_KEY", "e2e-test-key"},
        // No GPU under Xvfb.
        {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
        {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
        {"NO_AT_BRIDGE", "1"},
        {"ALSA_CONFIG_PATH", alsa},
        {"GTK_A11Y", "none"},
    };
    // A sanitized viewer: libVLC unloads its plug-ins when the viewer ends,
    // and what they keep for good then shows as leaks in frames of no
    // module, which no suppression can name. The window tests check our
    // own code for leaks with the plug-ins kept loaded; here memory is
    // watched through the soak's figures.
    if (const char* asan = std::getenv("ASAN_OPTIONS"); asan && *asan)
        env["ASAN_OPTIONS"] = std::string(asan) + ":detect_leaks=0";
    std::vector<std::string> argv = {options_.viewer.empty() ? std::string(ORVANA_VIEWER) : options_.viewer};
    argv.insert(argv.end(), options_.arguments.begin(), options_.arguments.end());
    // Taken just before the launch, so durations measured from it include the process's own
    // start-up.
    started_ = Clock::now();
    if (!viewer_.Start(argv, env, options_.outputDir + "/viewer.log",
                       options_.workDir.empty() ? home_ : options_.workDir))
        return fail("the viewer did not start");
    return true;
}

// Sorts a copy, leaving calls_ in order of arrival. Reports can arrive out of order, and the
// page's own numbers put them right: 1, 3, 2 becomes 1, 2, 3.
std::vector<ViewerRun::PageCall> ViewerRun::PageCalls()
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto sorted = calls_;
    // A page loaded again starts its sequence anew.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PageCall& a, const PageCall& b) {
        return a.page != b.page ? a.page < b.page : a.seq < b.seq;
    });
    return sorted;
}

std::vector<MapPosition> ViewerRun::Positions()
{
    std::vector<MapPosition> out;
    // Calls to other functions, and move_pos calls without exactly two arguments, are passed over,
    // so an index here is not an index into PageCalls.
    for (const PageCall& c : PageCalls())
        if (c.function == "move_pos" && c.arguments.size() == 2)
            out.push_back({std::strtod(c.arguments[0].c_str(), nullptr), std::strtod(c.arguments[1].c_str(), nullptr),
                           c.at});
    return out;
}

// The count is what the caller has already seen, not a target: with 5 it returns once a sixth
// position is there, and with 0 at the first.
bool ViewerRun::WaitPositions(size_t count, int timeoutMs)
{
    const auto start = Clock::now();
    while (Positions().size() <= count) {
        if (MsSince(start) > timeoutMs)
            return false;
        SleepMs(20);
    }
    return true;
}

// The index returned counts from the start of Positions, not from the given offset, so passing it
// plus one as the next offset continues the search. A tolerance of 1e-6 degrees is about 11 cm of
// latitude.
long ViewerRun::WaitPosition(const ExpectedRecord& r, size_t from, int timeoutMs)
{
    const auto start = Clock::now();
    do {
        const auto positions = Positions();
        for (size_t i = from; i < positions.size(); ++i)
            if (std::abs(positions[i].latitude - r.latitude) < 1e-6 &&
                std::abs(positions[i].longitude - r.longitude) < 1e-6)
                return static_cast<long>(i);
        SleepMs(20);
    } while (MsSince(start) < timeoutMs);
    return -1;
}

std::vector<std::string> ViewerRun::PageErrors()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
}

// Gives the first load only, as later ones do not overwrite it. Before any load it is a default
// time_point, which callers can compare against.
Clock::time_point ViewerRun::PageLoadedAt()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return loadedAt_;
}

bool ViewerRun::EnterInOpenDialog(Window dialog, const std::string& path)
{
    const Rect d = desktop_.Geometry(dialog);
    // Under X's default focus mode keys go to the window below the pointer, so without a window
    // manager this decides that the dialog receives them.
    desktop_.MoveTo(d.x + d.width / 2, d.y + d.height / 2);
    if (!SetClipboard(path))
        return false;
    // The entry may open with the folder's common prefix completed in it.
    desktop_.Key("Control_L+l");
    SleepMs(800);
    // Selects whatever the entry already holds, so that the paste replaces it instead of adding to
    // it.
    desktop_.Key("Control_L+a");
    desktop_.Key("Control_L+v");
    SleepMs(500);
    desktop_.Key("Return");
    // True means only that the keys were sent; whether the dialog accepted the path has to be seen
    // from the windows.
    return true;
}

// An X selection lives in the process that owns it, so xclip must stay alive until the paste is
// done. Each call ends the previous owner first.
bool ViewerRun::SetClipboard(const std::string& text)
{
    clipboard_.Kill();
    const std::string file = options_.outputDir + "/clipboard.txt";
    {
        // The inner scope closes the file, and so flushes it, before xclip reads it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // With -quiet xclip stays in the foreground, which lets clipboard_ track and kill the process
    // that really serves the text.
    if (!clipboard_.Start({"xclip", "-quiet", "-selection", "clipboard", "-i", file}, {{"DISPLAY", screen_.Name()}},
                          options_.outputDir + "/xclip.log"))
        return false;
    SleepMs(200);
    return clipboard_.Running();
}

void ViewerRun::Snapshot(const std::string& step)
{
    char name[32];
    // The counter rises before use, so the first snapshot for step "open" is 01-open.png and the
    // files sort in the order they were taken.
    std::snprintf(name, sizeof name, "%02d-", ++snapshots_);
    desktop_.SavePng(options_.outputDir + "/" + name + step + ".png");
}

std::string ViewerRun::MapsSummary()
{
    if (!maps_)
        return "no maps server\n";
    std::string out;
    for (const auto& r : maps_->Requests())
        if (r.target.rfind("/report", 0) != 0)
            out += "request " + r.method + " " + r.target + "\n";
    std::map<std::string, int> kinds;
    // Page calls and errors are keyed with their tag and body as well, so only identical ones are
    // counted together; other kinds are counted by name alone.
    for (const auto& r : maps_->Reports())
        ++kinds[r.kind + (r.kind == "page" || r.kind == "error" ? " " + r.tag + r.body : "")];
    for (const auto& [kind, count] : kinds)
        out += "report " + kind + " x" + std::to_string(count) + "\n";
    return out;
}

std::string ViewerRun::Log() const
{
    return ReadFile(options_.outputDir + "/viewer.log");
}

// Splits at every comma and knows no quoting. Status, latitude and longitude are the eighth to
// tenth columns; shorter lines are skipped, and an unreadable file gives an empty list.
std::vector<ExpectedRecord> ReadExpectedRecords(const std::string& csvPath)
{
    std::vector<ExpectedRecord> out;
    std::ifstream in(csvPath);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream fields(line);
        std::string cell;
        while (std::getline(fields, cell, ','))
            cells.push_back(cell);
        if (cells.size() < 10)
            continue;
        ExpectedRecord r;
        // An empty status cell becomes '?', which keeps it apart from the struct's default of 'A'.
        r.status = cells[7].empty() ? '?' : cells[7][0];
        r.latitude = std::strtod(cells[8].c_str(), nullptr);
        r.longitude = std::strtod(cells[9].c_str(), nullptr);
        out.push_back(r);
    }
    return out;
}

bool PngSize(const std::string& path, int* width, int* height)
{
    std::ifstream in(path, std::ios::binary);
    // Eight bytes of signature, four of chunk length, four of chunk type, then width and height at
    // offsets 16 and 20. On failure the outputs are left untouched.
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || std::memcmp(h, "\x89PNG\r\n\x1a\n", 8) != 0 ||
        std::memcmp(h + 12, "IHDR", 4) != 0)
        return false;
    // PNG stores numbers with the highest byte first: 00 00 06 40 is 6 * 256 + 64 = 1600.
    auto be32 = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    *width = be32(16);
    *height = be32(20);
    return true;
}

bool DecodesCleanly(const std::string& path)
{
    // Only errors are printed, and they are merged into the pipe; the null output decodes the
    // picture without writing a file.
    const std::string command = "ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return false;
    char buffer[256];
    std::string output;
    while (std::fgets(buffer, sizeof buffer, p))
        output += buffer;
    // Both conditions are needed, as ffmpeg can report a damaged picture and still exit with 0.
    return ::pclose(p) == 0 && output.empty();
}

}  // namespace e2e
