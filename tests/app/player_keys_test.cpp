// The player's keyboard shortcuts, typed as a keyboard types them (X test
// key events to the window with the input focus): each key leaves the window
// set in the state a click on its button leaves it in, whichever of the
// player, list and map windows has the focus, the map's web view included;
// once the map's page has the keyboard (a click into the map), the arrows
// and + and - are the page's own.

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/stattext.h>
#include <wx/webview.h>

#include "app/capture_frame.h"
#include "app/player_window_fixture.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_sliders.h"
#include "skin/controls/skin_static.h"
#include "support/desktop/window_manager_suite.h"
#include "support/gui_test.h"
#include "support/temp_files.h"

// Last: X11's headers define macros (None, Status) that others use as names.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace std::chrono_literals;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

// Key releases that have reached this program's widgets, whichever has the
// focus: the key's press was handled before its release arrives.
int g_keyReleasesSeen = 0;

gboolean CountKeyRelease(GSignalInvocationHint*, guint, const GValue*, gpointer)
{
    ++g_keyReleasesSeen;
    return TRUE;
}

// One key by its keysym name, modifiers before a '+' ("Shift_L+plus"),
// pressed and released through the X test extension; back once the program
// has had the releases, on a loaded machine too.
void TypeKey(const std::string& keys)
{
    static const gulong hook = g_signal_add_emission_hook(g_signal_lookup("key-release-event", GTK_TYPE_WIDGET), 0,
                                                          CountKeyRelease, nullptr, nullptr);
    (void)hook;
    const int releasesBefore = g_keyReleasesSeen;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    std::vector<KeyCode> codes;
    std::stringstream names(keys);
    std::string name;
    while (std::getline(names, name, '+')) {
        const KeySym sym = XStringToKeysym(name.c_str());
        ASSERT_NE(sym, static_cast<KeySym>(NoSymbol)) << name;
        const KeyCode code = XKeysymToKeycode(display, sym);
        ASSERT_NE(code, 0) << name;
        codes.push_back(code);
    }
    for (KeyCode code : codes)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XFlush(display);
    // Each release climbs from the focused widget to its window, so it is
    // seen at least once per key; a key that brings up the modal picture
    // window loses its release to the window's grab, hence no failure here.
    PumpUntil([&] { return g_keyReleasesSeen >= releasesBefore + static_cast<int>(codes.size()); }, 2s);
    Pump(50ms);
}

// What the user sees of the player and the engine.
struct PlayerState {
    int engineState = 0;
    bool pauseShown = false;
    std::string name;
    std::string speed;
    int volume = 0;
    std::string volumeText;
    int captures = 0;
    bool captureWindowShown = false;

    bool operator==(const PlayerState& o) const
    {
        return engineState == o.engineState && pauseShown == o.pauseShown && name == o.name && speed == o.speed &&
               volume == o.volume && volumeText == o.volumeText && captures == o.captures &&
               captureWindowShown == o.captureWindowShown;
    }
};

std::ostream& operator<<(std::ostream& out, const PlayerState& s)
{
    return out << "{state " << s.engineState << (s.pauseShown ? ", pause shown" : ", play shown") << ", " << s.name
               << ", speed " << s.speed << ", volume " << s.volume << "/" << s.volumeText << ", " << s.captures
               << " captures" << (s.captureWindowShown ? ", capture window up" : "") << "}";
}

class PlayerKeysTest : public playertest::PlayerWindowTest {
protected:
    void SetUp() override
    {
        PlayerWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const auto& [name, fixture] : {std::pair<const char*, const char*>{"a1.mp4", "drive_moov_last.mp4"},
                                            {"b2.mp4", "drive_moov_last.mp4"},
                                            {"c3.ts", "drive.ts"}})
            std::filesystem::copy_file(testsupport::FixturePath(fixture), folder_.File(name));
        player_->SetFolder(folder_.Path());
    }

    void Open(const std::string& name)
    {
        player_->OpenRecording(folder_.File(name), name);
        ASSERT_TRUE(PumpUntil([&] { return player_->GetCurrentName() == name; }, 2s));
        ASSERT_TRUE(WaitPlayingPast(300));
    }

    // The window that gets the keys: its frame raised and given the input
    // focus, then the control focused within it.
    void FocusOn(wxWindow* window)
    {
        wxWindow* frame = wxGetTopLevelParent(window);
        frame->Raise();
        // No window manager here to hand the input focus over: set it as
        // one would.
        Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        GdkWindow* native = gtk_widget_get_window(frame->GetHandle());
        ASSERT_NE(native, nullptr);
        XSetInputFocus(display, gdk_x11_window_get_xid(native), RevertToParent, CurrentTime);
        XFlush(display);
        Pump(200ms);
        window->SetFocus();
        // A frame hands its focus on to one of its controls.
        ASSERT_TRUE(PumpUntil([&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus == window || (window->IsTopLevel() && focus && wxGetTopLevelParent(focus) == window);
        }, 3s))
            << "the focus is on " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : wxString("nothing"));
        Pump(100ms);
    }

    int CaptureCount() const
    {
        int count = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(player_->GetCaptureFolder(), error))
            count += entry.path().extension() == ".PNG";
        return count;
    }

    // Settled: no change in flight.
    PlayerState State()
    {
        Pump(500ms);
        PumpUntil([&] {
            const int s = Engine()->GetState();
            return s == STATE_PLAYING || s == STATE_PAUSED || s == STATE_STOPPED || s == STATE_ENDED;
        }, 3s);
        PlayerState s;
        s.engineState = Engine()->GetState();
        s.pauseShown = player_->Controls().btnPause->IsShown();
        s.name = player_->GetCurrentName();
        s.speed = Label(player_->Controls().txtSpeed);
        s.volume = player_->Controls().slnVolume->GetValue();
        s.volumeText = Label(player_->Controls().txtVolume);
        s.captures = CaptureCount();
        s.captureWindowShown = player_->Controls().captureWindow->IsShown();
        return s;
    }

    void Reset()
    {
        if (player_->Controls().captureWindow->IsShown())
            player_->Controls().captureWindow->OnCloseBox();
        Engine()->Stop();
        // The engine keeps its rate from one recording to the next.
        Engine()->SetRate(1.0f);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(player_->GetCaptureFolder(), error))
            std::filesystem::remove_all(entry.path(), error);
        // Past the step and capture buttons' debounce interval.
        Pump(400ms);
    }

    testsupport::TempFolder folder_{"player-keys"};
};

// A key beside its button, from the same starting point.
struct KeyRow {
    const char* what;
    const char* keys;
    std::function<void()> prepare;
    std::function<wxWindow*(const PlayerControls&)> button;
};

TEST_F(PlayerKeysTest, EachKeyLeavesTheStateItsButtonLeaves)
{
    auto playing = [this](const std::string& name) {
        return [this, name] { Open(name); };
    };
    auto paused = [this] {
        Open("a1.mp4");
        Click(player_->Controls().btnPause);
        ASSERT_TRUE(WaitState(STATE_PAUSED));
    };
    auto atSpeedTwo = [this] {
        Open("a1.mp4");
        Click(player_->Controls().btnFaster);
        ASSERT_TRUE(PumpUntil([&] { return Label(player_->Controls().txtSpeed) == "2.0"; }, 2s));
    };
    auto playPause = [](const PlayerControls& h) -> wxWindow* { return h.btnPause->IsShown() ? h.btnPause : h.btnPlay; };
    const KeyRow rows[] = {
        {"space pauses", "space", playing("a1.mp4"), playPause},
        {"space plays on", "space", paused, playPause},
        {"S stops", "s", playing("a1.mp4"), [](const PlayerControls& h) { return h.btnStop; }},
        {"shifted S stops", "Shift_L+s", playing("a1.mp4"), [](const PlayerControls& h) { return h.btnStop; }},
        {"N plays the next", "n", playing("a1.mp4"), [](const PlayerControls& h) { return h.btnNext; }},
        {"P plays the previous", "p", playing("b2.mp4"), [](const PlayerControls& h) { return h.btnPrevious; }},
        {"+ speeds up", "Shift_L+plus", playing("a1.mp4"), [](const PlayerControls& h) { return h.btnFaster; }},
        {"= (the + key unshifted) speeds up", "equal", playing("a1.mp4"), [](const PlayerControls& h) { return h.btnFaster; }},
        {"keypad + speeds up", "KP_Add", playing("a1.mp4"), [](const PlayerControls& h) { return h.btnFaster; }},
        {"- slows down", "minus", atSpeedTwo, [](const PlayerControls& h) { return h.btnSlower; }},
        {"keypad - slows down", "KP_Subtract", atSpeedTwo, [](const PlayerControls& h) { return h.btnSlower; }},
        {"C saves a picture", "c", playing("a1.mp4"), [](const PlayerControls& h) { return h.btnCapture; }},
        {"E shows the picture window", "e", playing("a1.mp4"), [](const PlayerControls& h) { return h.btnExpand; }},
    };
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.what);
        Reset();
        row.prepare();
        ASSERT_FALSE(HasFatalFailure());
        const PlayerState before = State();
        FocusOn(player_);
        TypeKey(row.keys);
        const PlayerState byKey = State();

        Reset();
        row.prepare();
        ASSERT_FALSE(HasFatalFailure());
        Click(row.button(player_->Controls()));
        const PlayerState byClick = State();
        EXPECT_EQ(byKey, byClick) << "before " << before;
        EXPECT_FALSE(byKey == before) << "the key changed nothing";
    }
}

TEST_F(PlayerKeysTest, TheKeysWorkFromTheListAndTheMapsWebView)
{
    const std::pair<const char*, std::function<wxWindow*()>> targets[] = {
        {"the player", [&] { return static_cast<wxWindow*>(player_); }},
        {"the list's rows", [&] { return static_cast<wxWindow*>(hub_.listWindow->Controls().recordingsList); }},
        {"the map's web view", [&] { return static_cast<wxWindow*>(hub_.mapWindow->GetWebView()); }},
    };
    for (const auto& [where, target] : targets) {
        SCOPED_TRACE(where);
        Reset();
        Open("a1.mp4");
        const int volume = player_->Controls().slnVolume->GetValue();
        FocusOn(target());
        ASSERT_FALSE(HasFatalFailure());

        TypeKey("Shift_L+plus");
        EXPECT_TRUE(PumpUntil([&] { return Label(player_->Controls().txtSpeed) == "2.0"; }, 2s)) << Label(player_->Controls().txtSpeed);
        TypeKey(volume >= 50 ? "Down" : "Up");
        const int stepped = volume >= 50 ? volume - 5 : volume + 5;
        EXPECT_EQ(player_->Controls().slnVolume->GetValue(), stepped);
        EXPECT_EQ(Label(player_->Controls().txtVolume), std::to_string(stepped));
        EXPECT_TRUE(PumpUntil([&] { return Engine()->GetVolume() == stepped; }, 2s)) << Engine()->GetVolume();
        TypeKey("space");
        EXPECT_TRUE(WaitState(STATE_PAUSED));
        EXPECT_TRUE(player_->Controls().btnPlay->IsShown());
        TypeKey("n");
        EXPECT_TRUE(PumpUntil([&] { return player_->GetCurrentName() == "b2.mp4"; }, 3s)) << player_->GetCurrentName();
        EXPECT_TRUE(WaitState(STATE_PLAYING));
    }
}

TEST_F(PlayerKeysTest, ArrowsSeekFiveSecondsInAnMp4AndATransportStream)
{
    for (const char* name : {"a1.mp4", "c3.ts"}) {
        SCOPED_TRACE(name);
        Reset();
        Open(name);
        TypeKey("space");
        ASSERT_TRUE(WaitState(STATE_PAUSED));
        FocusOn(player_);
        auto at = [&] { return Engine()->GetTime(); };
        const std::int64_t start = at();
        TypeKey("Right");
        EXPECT_TRUE(PumpUntil([&] { return at() >= start + 4500 && at() <= start + 5600; }, 3s))
            << "from " << start << " to " << at();
        EXPECT_TRUE(PumpUntil([&] { return Label(player_->Controls().txtElapsed) >= "00:00:05"; }, 3s)) << Label(player_->Controls().txtElapsed);
        const std::int64_t forward = at();
        TypeKey("Left");
        EXPECT_TRUE(PumpUntil([&] { return at() >= forward - 5600 && at() <= forward - 4500; }, 3s))
            << "from " << forward << " to " << at();
        // Past the start: the start.
        TypeKey("Left");
        EXPECT_TRUE(PumpUntil([&] { return at() <= 600; }, 3s)) << at();
        EXPECT_EQ(Engine()->GetState(), STATE_PAUSED) << "a seek plays nothing";
    }
}

TEST_F(PlayerKeysTest, TheStepKeysAreDebouncedLikeTheirButtons)
{
    Open("a1.mp4");
    FocusOn(player_);
    TypeKey("n");
    TypeKey("n");
    Pump(500ms);
    EXPECT_EQ(player_->GetCurrentName(), "b2.mp4") << "a repeat within the interval stepped again";
    TypeKey("n");
    EXPECT_TRUE(PumpUntil([&] { return player_->GetCurrentName() == "c3.ts"; }, 3s)) << player_->GetCurrentName();
}

TEST_F(PlayerKeysTest, EscapeClosesThePictureWindowLikeItsCloseBox)
{
    Open("a1.mp4");
    FocusOn(player_);
    TypeKey("e");
    wxCaptureFrame* window = player_->Controls().captureWindow;
    ASSERT_TRUE(PumpUntil([&] { return window->IsShown(); }, 3s));
    ASSERT_TRUE(WaitState(STATE_PAUSED));
    // The picture window is modal: the player's keys wait for it.
    FocusOn(window);
    TypeKey("space");
    TypeKey("s");
    Pump(300ms);
    EXPECT_EQ(Engine()->GetState(), STATE_PAUSED);
    EXPECT_TRUE(window->IsShown());
    TypeKey("Escape");
    EXPECT_TRUE(PumpUntil([&] { return !window->IsShown(); }, 3s));
    EXPECT_TRUE(WaitState(STATE_PLAYING)) << "playing does not go on";
    EXPECT_TRUE(player_->IsEnabled()) << "the other windows stay disabled";
    // With no picture window up, Escape does nothing.
    FocusOn(player_);
    TypeKey("Escape");
    Pump(300ms);
    EXPECT_EQ(Engine()->GetState(), STATE_PLAYING);
}

TEST_F(PlayerKeysTest, CombinationsWithControlOrAltAreNotShortcuts)
{
    Open("a1.mp4");
    FocusOn(player_);
    const PlayerState before = State();
    for (const char* keys : {"Control_L+space", "Control_L+s", "Alt_L+n", "Control_L+Right", "Control_L+plus"})
        TypeKey(keys);
    PlayerState after = State();
    EXPECT_EQ(after, before);
}

// Under a window manager, as a driver has it: a click into the map gives
// its page the keyboard; the arrows and + and - then pan and zoom the map,
// the other keys still drive the player.
class MapKeysWmTest : public desktop::WindowManagerSuite<PlayerKeysTest>, public ::testing::WithParamInterface<bool> {
protected:
    void BeforeStart() override { SkipWithoutWindowManager(); }
};

TEST_P(MapKeysWmTest, OverTheMapsPageTheArrowsAndPlusMinusAreThePages)
{
    const bool byClick = GetParam();
    Open("a1.mp4");
    ASSERT_FALSE(HasFatalFailure());
    FocusOn(player_);
    TypeKey("space");
    ASSERT_TRUE(WaitState(STATE_PAUSED));
    wxWebView* page = hub_.mapWindow->GetWebView();
    ASSERT_TRUE(PumpUntil([&] { return !page->IsBusy(); }, 10s));
    // Either way the page has the keyboard: a click into it, or the map
    // window handing its focus back to the page when it is activated again.
    Click(page);
    if (!byClick) {
        // Away to the player, and back by a click on the map window's title.
        Click(player_->Controls().txtSpeed);
        ASSERT_TRUE(PumpUntil([&] { return player_->IsActive(); }, 3s));
        Click(hub_.mapWindow->GetTitleImage());
    }
    ASSERT_FALSE(HasFatalFailure());
    auto pageHasKeyboard = [&] {
        wxString focused;
        return page->RunScript("String(document.hasFocus() && document.activeElement.id === 'map_canvas')", &focused) &&
               focused == "true";
    };
    ASSERT_TRUE(PumpUntil(pageHasKeyboard, 3s)) << "the map has no keyboard";
    // What the page is given, as its own scripts see it.
    ASSERT_TRUE(page->RunScript("window.keysSeen = []; document.addEventListener('keydown', function (e) { "
                                "window.keysSeen.push(e.key); }, true); 'ready'"));
    const PlayerState before = State();
    const std::int64_t time = Engine()->GetTime();

    for (const char* key : {"Up", "Down", "Left", "Right", "Shift_L+plus", "minus", "equal", "KP_Add", "KP_Subtract"})
        TypeKey(key);
    Pump(300ms);
    EXPECT_EQ(State(), before) << "a key the map uses reached the player";
    EXPECT_NEAR(static_cast<double>(Engine()->GetTime()), static_cast<double>(time), 1000.0) << "an arrow seeked";
    wxString seen;
    ASSERT_TRUE(page->RunScript("window.keysSeen.join(' ')", &seen));
    for (const char* key : {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "+", "-", "="})
        EXPECT_NE(seen.Find(key), wxNOT_FOUND) << key << " did not reach the page: " << seen;

    // The other shortcuts work from the page.
    TypeKey("space");
    EXPECT_TRUE(WaitState(STATE_PLAYING));
    TypeKey("n");
    EXPECT_TRUE(PumpUntil([&] { return player_->GetCurrentName() == "b2.mp4"; }, 3s)) << player_->GetCurrentName();
    // Elsewhere the arrows are the player's again.
    Click(hub_.listWindow->Controls().recordingsList);
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() && wxGetTopLevelParent(wxWindow::FindFocus()) == hub_.listWindow; }, 3s));
    const int volume = player_->Controls().slnVolume->GetValue();
    TypeKey(volume >= 50 ? "Down" : "Up");
    EXPECT_TRUE(PumpUntil([&] { return player_->Controls().slnVolume->GetValue() == (volume >= 50 ? volume - 5 : volume + 5); }, 2s))
        << player_->Controls().slnVolume->GetValue();
}

INSTANTIATE_TEST_SUITE_P(Focus, MapKeysWmTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "ClickedIntoThePage" : "HandedByTheWindow"; });

}  // namespace
