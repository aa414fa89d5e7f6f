// The skinned sliders and gauge in a real frame under Xvfb, driven by
// simulated mouse input: the slider events with their ids and payloads, the
// capture the sliders take and give back, and what they draw, read back
// from the screen.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_sliders.h"
#include "skin/skin_description.h"
#include "skin/skin_registry.h"
#include "skin/skin_test_windows.h"
#include "support/gui_test.h"
#include "support/pointer_grab.h"
#include "support/temp_files.h"

using namespace std::chrono_literals;
using skintest::ColourText;
using skintest::Grab;
using skintest::Solid;
using testsupport::Mouse;

namespace {

const wxColour kTrack(255, 255, 255);
const wxColour kThumb(0, 0, 255);
const wxColour kHot(255, 0, 0);
const wxColour kGreenFill(138, 255, 51);
const wxColour kBlack(0, 0, 0);

struct Emitted {
    int id;
    wxObject* object;
    int payload;
};

std::string Payloads(const std::vector<Emitted>& events)
{
    std::string text;
    for (const Emitted& event : events)
        text += (text.empty() ? "" : " ") + std::to_string(event.payload);
    return "[" + text + "]";
}

// The payloads with each run of repeats shown once. The window system may
// report the same pointer position twice (it adds a motion of its own now
// and then, after a grab or a repaint), and each motion of a drag is
// reported, so a drag step can come as a run of equal events.
std::string Distinct(const std::vector<Emitted>& events)
{
    std::vector<Emitted> runs;
    for (const Emitted& event : events)
        if (runs.empty() || runs.back().payload != event.payload)
            runs.push_back(event);
    return Payloads(runs);
}

// A white track, a 10 x 10 blue thumb and a red hot thumb.
void SkinSlider(wxSkinWindow* slider)
{
    slider->SetNormalImage(Solid(4, 4, kTrack));
    slider->SetDisabledImage(Solid(4, 4, kTrack));
    slider->SetPressedImage(Solid(10, 10, kThumb));
    slider->SetOverImage(Solid(10, 10, kHot));
}

class SkinSlidersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxSkinRegistry::Destroy();  // no skin loaded: no default looks
        frame_ = std::make_unique<skintest::TestFrame>();
        panel_ = frame_->panel;
        panel_->Bind(wxEVT_SLIDER, [this](wxCommandEvent& event) {
            events_.push_back({event.GetId(), event.GetEventObject(), event.GetInt()});
        });
        // Clicked after each gesture: once its event is in, everything the
        // gesture caused has been processed.
        sentinel_ = new wxSkinCheckBox(panel_, wxID_ANY, "", wxPoint(340, 230), wxSize(20, 20));
        sentinel_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { sentinelSeen_ = true; });
    }
    void TearDown() override
    {
        frame_.reset();
        wxSkinRegistry::Destroy();
    }

    void Settle() { ASSERT_TRUE(frame_->Settle()); }

    // Clicks the sentinel and returns the slider events that came before it.
    std::vector<Emitted> Collect()
    {
        sentinelSeen_ = false;
        mouse_.Click(Mouse::Centre(sentinel_));
        EXPECT_TRUE(testsupport::PumpUntil([&] { return sentinelSeen_; }, 5s)) << "the sentinel click never arrived";
        std::vector<Emitted> caused;
        caused.swap(events_);
        return caused;
    }

    // Press at `down`, move to `up` in `steps`, release; the events caused.
    std::vector<Emitted> Gesture(const wxPoint& down, const wxPoint& up, int steps = 1)
    {
        events_.clear();
        mouse_.Drag(down, up, steps);
        return Collect();
    }

    // Waits until the screen shows `colour` at the window's (x, y).
    static bool Shows(wxWindow* window, int x, int y, const wxColour& colour)
    {
        return testsupport::PumpUntil(
            [&] {
                const wxImage shot = Grab(window);
                return shot.IsOk() && ColourText(shot, x, y) == ColourText(colour);
            },
            5s);
    }

    // The thumb's leading edge is at `pos` along the track: the thumb (or
    // hot thumb) colour there and at its last pixel, something else just
    // before and after it.
    static bool ThumbShownAt(wxWindow* slider, int pos, bool vertical = false)
    {
        const auto at = [&](int along) { return vertical ? wxPoint(5, along) : wxPoint(along, 5); };
        const int length = vertical ? slider->GetClientSize().y : slider->GetClientSize().x;
        return testsupport::PumpUntil(
            [&] {
                const wxImage shot = Grab(slider);
                const auto thumb = [&](int along) {
                    const std::string colour = ColourText(shot, at(along).x, at(along).y);
                    return colour == ColourText(kThumb) || colour == ColourText(kHot);
                };
                return shot.IsOk() && thumb(pos) && thumb(pos + 9) && (pos == 0 || !thumb(pos - 1)) &&
                       (pos + 10 >= length || !thumb(pos + 10));
            },
            5s);
    }

    std::unique_ptr<skintest::TestFrame> frame_;
    wxPanel* panel_ = nullptr;
    wxSkinCheckBox* sentinel_ = nullptr;
    bool sentinelSeen_ = false;
    Mouse mouse_;
    std::vector<Emitted> events_;
};

// Without a drag, the value comes from where the button is released, and
// only when that is on the slider.
TEST_F(SkinSlidersTest, ReleaseOnTheSliderSetsTheValue)
{
    auto* slider = new wxSkinSlider(panel_, 421, 100, wxPoint(60, 20), wxSize(200, 10), wxNO_BORDER);
    SkinSlider(slider);
    Settle();
    ASSERT_TRUE(ThumbShownAt(slider, 0));
    const auto at = [&](int x) { return Mouse::At(slider, x, 5); };
    const struct {
        const char* row;
        wxPoint down, up;
        std::vector<int> payloads;
        int value, thumb;
    } rows[] = {
        {"click on the track at 150", at(150), at(150), {75}, 75, 150},
        {"press at 50, release outside at 250", at(50), at(250), {}, 75, 150},
        // The thumb's leading edge follows the pointer: a click inside the
        // thumb moves it.
        {"click on the thumb", at(155), at(155), {77}, 77, 154},
        {"press on the track, release on the thumb", at(20), at(158), {79}, 79, 158},
        {"click at the start", at(0), at(0), {0}, 0, 0},
        {"click at the last pixel", at(199), at(199), {99}, 99, 190},
        {"press outside, release on the track", at(-20), at(100), {}, 99, 190},
    };
    for (const auto& row : rows) {
        const std::vector<Emitted> caused = Gesture(row.down, row.up);
        ASSERT_EQ(caused.size(), row.payloads.size()) << row.row << ": " << Payloads(caused);
        for (std::size_t i = 0; i < caused.size(); ++i) {
            EXPECT_EQ(caused[i].id, 421) << row.row;
            EXPECT_EQ(caused[i].object, slider) << row.row;
            EXPECT_EQ(caused[i].payload, row.payloads[i]) << row.row;
        }
        EXPECT_EQ(slider->GetValue(), row.value) << row.row;
        EXPECT_TRUE(ThumbShownAt(slider, row.thumb)) << row.row;
        EXPECT_FALSE(slider->HasCapture()) << row.row;
    }
}

// A drag that starts on the thumb reports every step, clamps past both
// ends, and the release after it sets nothing more.
TEST_F(SkinSlidersTest, DragFollowsThePointerAndClampsAtTheEnds)
{
    auto* slider = new wxSkinSlider(panel_, 421, 100, wxPoint(60, 20), wxSize(200, 10), wxNO_BORDER);
    SkinSlider(slider);
    slider->SetValue(50);
    Settle();
    ASSERT_TRUE(ThumbShownAt(slider, 100));
    const auto at = [&](int x) { return Mouse::At(slider, x, 5); };
    const struct {
        const char* row;
        wxPoint down, up;
        int steps;
        const char* payloads;
        int value, thumb;
    } rows[] = {
        {"right, past the end", at(105), at(290), 1, "[100]", 100, 190},
        {"left, past the start", at(195), at(-50), 1, "[0]", 0, 0},
        {"in steps", at(5), at(125), 3, "[22 42 62]", 62, 124},
        {"small steps", at(125), at(131), 3, "[63 64 65]", 65, 130},
    };
    for (const auto& row : rows) {
        const std::vector<Emitted> caused = Gesture(row.down, row.up, row.steps);
        EXPECT_EQ(Distinct(caused), row.payloads) << row.row << ": " << Payloads(caused);
        for (const Emitted& event : caused) {
            EXPECT_EQ(event.id, 421) << row.row;
            EXPECT_EQ(event.object, slider) << row.row;
        }
        EXPECT_EQ(slider->GetValue(), row.value) << row.row;
        EXPECT_TRUE(ThumbShownAt(slider, row.thumb)) << row.row;
        EXPECT_FALSE(slider->HasCapture()) << row.row;
    }
}

// 128 and 129 both map to 64: each motion is reported, the unchanged value
// included, and the release after the drag adds nothing.
TEST_F(SkinSlidersTest, EveryDragStepIsReported)
{
    auto* slider = new wxSkinSlider(panel_, 421, 100, wxPoint(60, 20), wxSize(200, 10), wxNO_BORDER);
    SkinSlider(slider);
    slider->SetValue(64);
    Settle();
    ASSERT_TRUE(ThumbShownAt(slider, 128));
    mouse_.MoveTo(Mouse::At(slider, 130, 5));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return slider->HasCapture(); }, 5s));
    mouse_.Down();
    mouse_.MoveTo(Mouse::At(slider, 128, 5));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return events_.size() == 1; }, 5s)) << Payloads(events_);
    testsupport::Pump(100ms);
    const std::size_t firstStep = events_.size();
    mouse_.MoveTo(Mouse::At(slider, 129, 5));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return events_.size() > firstStep; }, 5s)) << Payloads(events_);
    testsupport::Pump(100ms);
    const std::size_t dragged = events_.size();
    mouse_.Up();
    testsupport::Pump(100ms);
    EXPECT_EQ(events_.size(), dragged) << "the release after a drag reports nothing";
    EXPECT_EQ(Distinct(events_), "[64]") << Payloads(events_);
    EXPECT_EQ(slider->GetValue(), 64);
}

// The thumb is drawn with the over picture while it is dragged.
TEST_F(SkinSlidersTest, ThumbIsHotWhileDragged)
{
    auto* slider = new wxSkinSlider(panel_, 421, 100, wxPoint(60, 20), wxSize(200, 10), wxNO_BORDER);
    SkinSlider(slider);
    Settle();
    mouse_.MoveTo(Mouse::At(slider, 5, 5));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return slider->HasCapture(); }, 5s)) << "pointer onto the thumb";
    EXPECT_TRUE(Shows(slider, 5, 5, kThumb)) << "hovering is not dragging";
    mouse_.Down();
    mouse_.MoveTo(Mouse::At(slider, 60, 5));
    EXPECT_TRUE(Shows(slider, 60, 5, kHot)) << "while dragged";
    mouse_.Up();
    EXPECT_TRUE(Shows(slider, 60, 5, kThumb)) << "after the release";
    EXPECT_FALSE(slider->HasCapture());
    EXPECT_EQ(Distinct(Collect()), "[30]");
}

// Over a slider the skinned frames show no resize cursor; the horizontal
// slider also takes the keyboard focus when entered.
TEST_F(SkinSlidersTest, EnteringClearsTheResizeCursorFlag)
{
    auto* slider = new wxSkinSlider(panel_, 421, 100, wxPoint(60, 20), wxSize(200, 10), wxNO_BORDER);
    auto* vslider = new wxSkinVSlider(panel_, 420, 100, wxPoint(300, 20), wxSize(10, 200), wxNO_BORDER);
    SkinSlider(slider);
    SkinSlider(vslider);
    Settle();
    const struct {
        const char* row;
        wxWindow* slider;
        wxPoint track;
        bool takesFocus;
    } rows[] = {
        {"horizontal", slider, Mouse::At(slider, 150, 5), true},
        {"vertical", vslider, Mouse::At(vslider, 5, 150), false},
    };
    for (const auto& row : rows) {
        mouse_.MoveTo(Mouse::At(panel_, 150, 200));
        sentinel_->SetFocus();
        ASSERT_TRUE(testsupport::PumpUntil([] { return wxSkinWindow::IsResizeCursorAllowed(); }, 5s)) << row.row;
        mouse_.MoveTo(row.track);
        EXPECT_TRUE(testsupport::PumpUntil([] { return !wxSkinWindow::IsResizeCursorAllowed(); }, 5s)) << row.row;
        EXPECT_EQ(wxWindow::FindFocus() == row.slider, row.takesFocus) << row.row;
        mouse_.MoveTo(Mouse::At(panel_, 150, 200));
        EXPECT_TRUE(testsupport::PumpUntil([] { return wxSkinWindow::IsResizeCursorAllowed(); }, 5s)) << row.row;
    }
}

// The horizontal slider moves under the program's hand at any time; the
// vertical one not while it holds the capture. Neither reports it.
TEST_F(SkinSlidersTest, SetValueAndTheCapture)
{
    auto* slider = new wxSkinSlider(panel_, 421, 100, wxPoint(60, 20), wxSize(200, 10), wxNO_BORDER);
    auto* vslider = new wxSkinVSlider(panel_, 420, 100, wxPoint(300, 20), wxSize(10, 200), wxNO_BORDER);
    SkinSlider(slider);
    SkinSlider(vslider);
    Settle();
    ASSERT_TRUE(ThumbShownAt(slider, 0));
    ASSERT_TRUE(ThumbShownAt(vslider, 0, true));

    mouse_.MoveTo(Mouse::At(slider, 5, 5));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return slider->HasCapture(); }, 5s));
    slider->SetValue(80);
    EXPECT_EQ(slider->GetValue(), 80);
    EXPECT_TRUE(ThumbShownAt(slider, 160));

    // Off the slider first: the motion that leaves it goes to the slider
    // holding the capture.
    mouse_.MoveTo(Mouse::At(panel_, 150, 200));
    EXPECT_FALSE(slider->HasCapture());
    mouse_.MoveTo(Mouse::At(vslider, 5, 5));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return vslider->HasCapture(); }, 5s));
    mouse_.Down();
    vslider->SetValue(80);
    EXPECT_EQ(vslider->GetValue(), 0);
    testsupport::Pump(100ms);
    EXPECT_TRUE(ThumbShownAt(vslider, 0, true));
    mouse_.Up();

    // Off the thumb the capture goes, and the program can move it again.
    mouse_.MoveTo(Mouse::At(vslider, 5, 150));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !vslider->HasCapture(); }, 5s));
    vslider->SetValue(80);
    EXPECT_EQ(vslider->GetValue(), 80);
    EXPECT_TRUE(ThumbShownAt(vslider, 160, true));
    // The release reported its place (y 5, value 2); the program's values
    // were not reported.
    EXPECT_EQ(Payloads(Collect()), "[2]");
}

// The vertical slider drags only once armed by the pointer entering it;
// every release sets the value from its place and disarms it.
TEST_F(SkinSlidersTest, VerticalSliderArmsOnEntryAndSetsOnEveryRelease)
{
    auto* vslider = new wxSkinVSlider(panel_, 420, 100, wxPoint(300, 20), wxSize(10, 200), wxNO_BORDER);
    SkinSlider(vslider);
    Settle();
    ASSERT_TRUE(ThumbShownAt(vslider, 0, true));
    const auto at = [&](int y) { return Mouse::At(vslider, 5, y); };

    // Entered, so armed: the drag reports, and so does the release, from
    // the same place.
    mouse_.MoveTo(Mouse::At(panel_, 150, 200));
    mouse_.MoveTo(at(5));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return vslider->HasCapture(); }, 5s));
    mouse_.Down();
    mouse_.MoveTo(at(100));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !events_.empty(); }, 5s));
    testsupport::Pump(100ms);
    EXPECT_EQ(Distinct(events_), "[50]") << "dragged";
    std::size_t before = events_.size();
    mouse_.Up();
    EXPECT_TRUE(testsupport::PumpUntil([&] { return events_.size() == before + 1; }, 5s)) << Payloads(events_);
    EXPECT_EQ(events_.back().payload, 50) << "released";
    EXPECT_TRUE(ThumbShownAt(vslider, 100, true));
    EXPECT_TRUE(vslider->HasCapture()) << "kept after the release";

    // Without leaving, it is not armed: pressing on the thumb and moving
    // drags nothing, and the release still sets the value.
    before = events_.size();
    mouse_.Down();
    mouse_.MoveTo(at(106));
    mouse_.MoveTo(at(150));
    testsupport::Pump(100ms);
    EXPECT_EQ(events_.size(), before) << "a drag while not armed";
    mouse_.Up();
    const std::vector<Emitted> caused = Collect();
    ASSERT_FALSE(caused.empty());
    EXPECT_EQ(Payloads(std::vector<Emitted>(caused.begin() + static_cast<long>(before), caused.end())), "[75]");
    for (const Emitted& event : caused) {
        EXPECT_EQ(event.id, 420);
        EXPECT_EQ(event.object, vslider);
    }
    EXPECT_EQ(vslider->GetValue(), 75);
    EXPECT_TRUE(ThumbShownAt(vslider, 150, true));
    EXPECT_FALSE(vslider->HasCapture());

    // A release outside the slider sets the value too, clamped.
    EXPECT_EQ(Payloads(Gesture(at(30), at(260))), "[100]");
    EXPECT_TRUE(ThumbShownAt(vslider, 190, true));

    // Armed again by leaving and entering, a drag from the thumb goes on
    // past the top end and sets 0 on the way and at the release.
    mouse_.MoveTo(Mouse::At(panel_, 150, 200));
    mouse_.MoveTo(at(195));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return vslider->HasCapture(); }, 5s));
    EXPECT_EQ(Distinct(Gesture(at(195), at(-60))), "[0]");
    EXPECT_EQ(vslider->GetValue(), 0);
    EXPECT_TRUE(ThumbShownAt(vslider, 0, true));

    // And past the bottom end.
    mouse_.MoveTo(Mouse::At(panel_, 150, 200));
    mouse_.MoveTo(at(5));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return vslider->HasCapture(); }, 5s));
    EXPECT_EQ(Distinct(Gesture(at(5), at(280))), "[100]");
    EXPECT_EQ(vslider->GetValue(), 100);
    EXPECT_TRUE(ThumbShownAt(vslider, 190, true));
}

// A capture taken away by another grab returns the slider to rest: not hot,
// not dragging, no capture left behind, and the next drag works.
TEST_F(SkinSlidersTest, LosingTheCaptureReturnsToRest)
{
    auto* slider = new wxSkinSlider(panel_, 421, 100, wxPoint(60, 20), wxSize(200, 10), wxNO_BORDER);
    auto* vslider = new wxSkinVSlider(panel_, 420, 100, wxPoint(300, 20), wxSize(10, 200), wxNO_BORDER);
    SkinSlider(slider);
    SkinSlider(vslider);
    auto* thief = new wxWindow(panel_, wxID_ANY, wxPoint(20, 250), wxSize(20, 20));
    Settle();
    const struct {
        const char* row;
        wxWindow* slider;
        wxPoint thumb, dragTo;
        wxPoint hotPixel;  // where the thumb is after the first drag step
    } rows[] = {
        {"horizontal", slider, Mouse::At(slider, 5, 5), Mouse::At(slider, 60, 5), {62, 5}},
        {"vertical", vslider, Mouse::At(vslider, 5, 5), Mouse::At(vslider, 5, 60), {5, 62}},
    };
    for (const auto& row : rows) {
        mouse_.MoveTo(row.thumb);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return row.slider->HasCapture(); }, 5s)) << row.row;
        mouse_.Down();
        mouse_.MoveTo(row.dragTo);
        EXPECT_TRUE(Shows(row.slider, row.hotPixel.x, row.hotPixel.y, kHot)) << row.row << ": dragged";
        ASSERT_TRUE(testsupport::BreakPointerGrab(thief)) << row.row;
        EXPECT_FALSE(row.slider->HasCapture()) << row.row;
        EXPECT_EQ(wxWindow::GetCapture(), nullptr) << row.row;
        EXPECT_TRUE(Shows(row.slider, row.hotPixel.x, row.hotPixel.y, kThumb)) << row.row << ": at rest";
        // Let go away from the slider; the drag is over, nothing follows.
        mouse_.MoveTo(Mouse::At(panel_, 150, 200));
        mouse_.Up();
        EXPECT_EQ(Distinct(Collect()), "[30]") << row.row;
        EXPECT_EQ(wxWindow::GetCapture(), nullptr) << row.row;
    }
    // Dragged again, each still follows the pointer.
    EXPECT_EQ(Distinct(Gesture(Mouse::At(slider, 62, 5), Mouse::At(slider, 100, 5))), "[50]");
    EXPECT_EQ(Distinct(Gesture(Mouse::At(vslider, 5, 62), Mouse::At(vslider, 5, 100))), "[50]");
    EXPECT_FALSE(vslider->HasCapture());
}

// The fill runs from the left end to the value, outlined by the context's
// pen (black), in any colour with no zero component.
TEST_F(SkinSlidersTest, FilledSliderDrawsItsFillUnderTheThumb)
{
    auto* slider = new wxSkinFilledSlider(panel_, 401, 100, wxPoint(20, 100), wxSize(300, 10), wxNO_BORDER);
    SkinSlider(slider);
    slider->SetValue(50);
    Settle();
    const struct {
        const char* row;
        wxColour colour;
        wxColour inside;  // in the filled part
    } rows[] = {
        {"green fill", kGreenFill, kGreenFill},
        {"a colour with a zero component: no fill", wxColour(255, 0, 0), kTrack},
        {"black: no fill", kBlack, kTrack},
    };
    for (const auto& row : rows) {
        slider->SetFillColour(row.colour);
        slider->Refresh();
        const bool drawn = testsupport::PumpUntil(
            [&] {
                const wxImage shot = Grab(slider);
                return shot.IsOk() && ColourText(shot, 75, 5) == ColourText(row.inside) &&
                       ColourText(shot, 1, 8) == ColourText(row.inside);
            },
            5s);
        const wxImage shot = Grab(slider);
        EXPECT_TRUE(drawn) << row.row << ": " << ColourText(shot, 75, 5);
        // The thumb, drawn over the fill's right edge.
        EXPECT_EQ(ColourText(shot, 150, 5), ColourText(kThumb)) << row.row;
        EXPECT_EQ(ColourText(shot, 159, 5), ColourText(kThumb)) << row.row;
        // The top row stays the track's; beyond the thumb the track shows.
        EXPECT_EQ(ColourText(shot, 75, 0), ColourText(kTrack)) << row.row;
        EXPECT_EQ(ColourText(shot, 250, 5), ColourText(kTrack)) << row.row;
        if (row.inside == kGreenFill) {
            EXPECT_EQ(ColourText(shot, 0, 5), ColourText(kBlack)) << row.row << ": outline";
            EXPECT_EQ(ColourText(shot, 75, 1), ColourText(kBlack)) << row.row << ": outline";
            EXPECT_EQ(ColourText(shot, 75, 9), ColourText(kBlack)) << row.row << ": outline";
        }
    }
}

// The gauge stretches its bar picture over the value's share of its width,
// one pixel more than the share.
TEST_F(SkinSlidersTest, GaugeDrawsItsBar)
{
    auto* gauge = new wxSkinGauge(panel_, wxID_ANY, 100, wxPoint(20, 140), wxSize(100, 10), wxNO_BORDER);
    gauge->SetNormalImage(Solid(4, 4, kTrack));
    gauge->SetPressedImage(Solid(3, 3, kThumb));
    Settle();
    const struct {
        const char* row;
        int range, value;
        int lastBar;  // last pixel of the bar, -1 for none
    } rows[] = {
        {"empty: one pixel", 100, 0, 0},
        {"half: 51 pixels", 100, 50, 50},
        {"full", 100, 100, 99},
        {"range 0: no bar", 0, 0, -1},
        {"above the range: full", 100, 250, 99},
        {"below 0: one pixel", 100, -20, 0},
    };
    for (const auto& row : rows) {
        gauge->SetRange(row.range);
        gauge->SetValue(row.value);
        EXPECT_EQ(gauge->GetRange(), row.range) << row.row;
        EXPECT_EQ(gauge->GetValue(), row.value) << row.row;
        const bool drawn = testsupport::PumpUntil(
            [&] {
                const wxImage shot = Grab(gauge);
                if (!shot.IsOk())
                    return false;
                for (int x = 0; x < 100; ++x)
                    if (ColourText(shot, x, 5) != ColourText(x <= row.lastBar ? kThumb : kTrack))
                        return false;
                return true;
            },
            5s);
        const wxImage shot = Grab(gauge);
        EXPECT_TRUE(drawn) << row.row << ": " << ColourText(shot, 0, 5) << " at 0, "
                           << ColourText(shot, row.lastBar + 1, 5) << " after the bar";
    }
}

// A zero range or a bad value draws no thumb or clamps it, without failing.
TEST_F(SkinSlidersTest, BadRangesAndValuesAreDrawnSafely)
{
    auto* slider = new wxSkinFilledSlider(panel_, 401, 100, wxPoint(60, 20), wxSize(200, 10), wxNO_BORDER);
    auto* vslider = new wxSkinVSlider(panel_, 420, 100, wxPoint(300, 20), wxSize(10, 200), wxNO_BORDER);
    SkinSlider(slider);
    SkinSlider(vslider);
    slider->SetFillColour(kGreenFill);
    Settle();
    const struct {
        const char* row;
        int range, value;
        int thumb;  // -1: not drawn
    } rows[] = {
        {"range 0", 0, 0, -1},
        {"negative range", -100, 50, -1},
        {"value far above the range", 100, 2147483647, 190},
        {"negative value", 100, -2147483647, 0},
    };
    for (const auto& row : rows) {
        slider->SetRange(row.range);
        slider->SetValue(row.value);
        vslider->SetRange(row.range);
        vslider->SetValue(row.value);
        if (row.thumb >= 0) {
            EXPECT_TRUE(ThumbShownAt(slider, row.thumb)) << row.row;
            EXPECT_TRUE(ThumbShownAt(vslider, row.thumb, true)) << row.row;
            continue;
        }
        // No thumb anywhere, and none to grab: the pointer on the track
        // takes no capture.
        const bool bare = testsupport::PumpUntil(
            [&] {
                const wxImage shot = Grab(slider);
                for (int x = 0; x < 200; x += 3)
                    if (ColourText(shot, x, 5) != ColourText(kTrack))
                        return false;
                return true;
            },
            5s);
        EXPECT_TRUE(bare) << row.row;
        mouse_.MoveTo(Mouse::At(slider, 5, 5));
        testsupport::Pump(50ms);
        EXPECT_FALSE(slider->HasCapture()) << row.row;
        // A click then sets 0: the value under the pointer is clamped.
        EXPECT_EQ(Payloads(Gesture(Mouse::At(slider, 150, 5), Mouse::At(slider, 150, 5))), "[0]") << row.row;
    }
}

TEST_F(SkinSlidersTest, KindsBestSizesAndCreationByName)
{
    auto* slider = new wxSkinSlider(panel_, wxID_ANY, 100, wxPoint(20, 20));
    auto* filled = new wxSkinFilledSlider(panel_, wxID_ANY, 100, wxPoint(20, 60));
    auto* vslider = new wxSkinVSlider(panel_, wxID_ANY, 1000, wxPoint(300, 20));
    auto* gauge = new wxSkinGauge(panel_, wxID_ANY, 7, wxPoint(20, 100));
    EXPECT_EQ(slider->GetKind(), skin::kSlider);
    EXPECT_EQ(filled->GetKind(), skin::kSlider);
    EXPECT_EQ(vslider->GetKind(), skin::kSlider);
    EXPECT_EQ(gauge->GetKind(), skin::kGauge);
    EXPECT_EQ(vslider->GetRange(), 1000);
    EXPECT_EQ(gauge->GetRange(), 7);
    EXPECT_EQ(filled->GetFillColour(), kBlack);
    // The filled slider is a slider to the toolkit's type information.
    EXPECT_TRUE(filled->IsKindOf(wxCLASSINFO(wxSkinSlider)));

    const wxImage picture = Solid(120, 14, kTrack);
    for (wxSkinWindow* window : std::vector<wxSkinWindow*>{slider, filled, vslider, gauge}) {
        window->SetNormalImage(wxImage());
        window->InvalidateBestSize();
        EXPECT_EQ(window->GetBestSize(), wxSize(70, 30)) << window->GetClassInfo()->GetClassName();
        window->SetNormalImage(picture);
        window->InvalidateBestSize();
        EXPECT_EQ(window->GetBestSize(), wxSize(120, 14)) << window->GetClassInfo()->GetClassName();
    }

    for (const char* name : {"wxSkinSlider", "wxSkinVSlider", "wxSkinGauge"}) {
        wxObject* object = wxCreateDynamicObject(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(wxSkinWindow))) << name;
        if (auto* created = dynamic_cast<wxSkinSlider*>(object)) {
            EXPECT_EQ(created->GetRange(), 0) << name;
            EXPECT_EQ(created->GetValue(), 0) << name;
        }
        if (auto* created = dynamic_cast<wxSkinVSlider*>(object)) {
            EXPECT_EQ(created->GetRange(), 0) << name;
            EXPECT_EQ(created->GetValue(), 0) << name;
        }
        if (auto* created = dynamic_cast<wxSkinGauge*>(object)) {
            EXPECT_EQ(created->GetRange(), 0) << name;
            EXPECT_EQ(created->GetValue(), 0) << name;
        }
        delete object;
    }
}

// The skin's "Sliders" and "Gauges" default looks fill the slots at
// construction: track, thumb, hot thumb and disabled track; whole gauge,
// bar and disabled gauge.
TEST_F(SkinSlidersTest, DefaultLooksFollowTheKind)
{
    testsupport::TempFolder folder("sliders");
    folder.Write("skin/skin.xml", R"(<skin>
      <Sliders><default background="t.png" slider="th.png" over="o.png" disabled="d.png"/></Sliders>
      <Gauges><default foreground="f.png" background="b.png" disabled="gd.png"/></Gauges>
    </skin>)");
    const struct {
        const char* file;
        wxSize size;
    } pictures[] = {{"t.png", {100, 12}}, {"th.png", {11, 12}}, {"o.png", {13, 12}}, {"d.png", {101, 12}},
                    {"f.png", {90, 8}},   {"b.png", {3, 8}},    {"gd.png", {91, 8}}};
    for (const auto& picture : pictures) {
        const std::string path = folder.File(std::string("skin/") + picture.file);
        ASSERT_TRUE(skintest::WritePng(Solid(picture.size.x, picture.size.y, kTrack), path)) << path;
    }
    ASSERT_TRUE(wxSkinRegistry::Get()->LoadSkin(wxString::FromUTF8(folder.File("skin/skin.xml"))));

    auto* slider = new wxSkinFilledSlider(panel_, wxID_ANY, 100, wxPoint(20, 20));
    auto* vslider = new wxSkinVSlider(panel_, wxID_ANY, 100, wxPoint(300, 20));
    auto* gauge = new wxSkinGauge(panel_, wxID_ANY, 100, wxPoint(20, 100));
    const struct {
        const char* row;
        wxSkinWindow* window;
        wxSize normal, pressed, over, disabled;
    } rows[] = {
        {"slider", slider, {100, 12}, {11, 12}, {13, 12}, {101, 12}},
        {"vertical slider", vslider, {100, 12}, {11, 12}, {13, 12}, {101, 12}},
        {"gauge", gauge, {90, 8}, {3, 8}, {0, 0}, {91, 8}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.window->GetNormalImage().GetSize(), row.normal) << row.row;
        EXPECT_EQ(row.window->GetPressedImage().GetSize(), row.pressed) << row.row;
        EXPECT_EQ(row.window->GetOverImage().IsOk() ? row.window->GetOverImage().GetSize() : wxSize(0, 0), row.over)
            << row.row;
        EXPECT_EQ(row.window->GetDisabledImage().GetSize(), row.disabled) << row.row;
        EXPECT_EQ(row.window->GetBestSize(), row.normal) << row.row;
    }
}

}  // namespace
