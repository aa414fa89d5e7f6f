// The skinned push button, check box and radio button in a real frame under
// Xvfb, driven by simulated mouse input: the events they emit, with their
// ids and payloads, and what they draw, read back from the screen.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "skin/controls/skin_buttons.h"
#include "skin/skin_description.h"
#include "skin/skin_registry.h"
#include "support/temp_files.h"
#include "skin/skin_test_windows.h"
#include "support/gui_test.h"

using namespace std::chrono_literals;
using skintest::ColourText;
using skintest::Grab;
using skintest::Solid;

namespace {

const wxColour kRed(255, 0, 0);
const wxColour kBlue(0, 0, 255);
const wxColour kWhite(255, 255, 255);
// Serves as the transparent key of the check mark, so it has to differ from kRed and kBlue. A mark
// drawn in the key colour would be masked away and its pixels would show the picture below.
const wxColour kMaskColour(255, 0, 255);

// The fields of one command event, copied while its handler runs, because the event itself does
// not outlive the dispatch. The object pointer is not owned and is only compared by address.
struct Emitted {
    wxEventType type;
    int id;
    wxObject* object;
    int payload;
    bool valueInHandler;  // check box: GetValue as its handler saw it
};

// Command events travel from a control up to its parent, so the panel collects what every control
// on it emits. Gesture plays mouse input, waits until the sentinel check box has answered, and
// hands back what was recorded before that. Tests create their own controls on the panel after
// SetUp and call Settle before they use the mouse or read the screen.
class SkinButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxSkinRegistry::Destroy();  // no skin loaded: no default looks
        frame_ = std::make_unique<skintest::TestFrame>();
        panel_ = frame_->panel;
        // Bound once on the parent, these handlers also cover controls that a test creates later.
        // The three event types share one handler, so events_ keeps the order of arrival across
        // all kinds of control.
        panel_->Bind(wxEVT_BUTTON, &SkinButtonsTest::Record, this);
        panel_->Bind(wxEVT_CHECKBOX, &SkinButtonsTest::Record, this);
        panel_->Bind(wxEVT_RADIOBUTTON, &SkinButtonsTest::Record, this);
        // Clicked after each gesture: once its event is in, everything the
        // gesture caused has been processed.
        sentinel_ = new wxSkinCheckBox(panel_, kSentinelId, "", wxPoint(340, 230), wxSize(20, 20));
    }
    void TearDown() override
    {
        // The frame is released first, so the registry is still there while the controls go.
        // Destroying the registry afterwards keeps a skin loaded by one test from reaching the
        // next.
        frame_.reset();
        wxSkinRegistry::Destroy();
    }

    // Runs inside the dispatch, so GetValue here shows whether the check box changed its state
    // before or after it sent the event. For a push button or radio button the cast gives null and
    // valueInHandler stays false.
    void Record(wxCommandEvent& event)
    {
        auto* box = dynamic_cast<wxSkinCheckBox*>(event.GetEventObject());
        events_.push_back({event.GetEventType(), event.GetId(), event.GetEventObject(), event.GetInt(),
                           box != nullptr && box->GetValue()});
    }

    // A failed assertion here returns from Settle only. The test is marked as failed, but its body
    // carries on after the call.
    void Settle() { ASSERT_TRUE(frame_->Settle()); }

    // The result is in screen coordinates, so it can be mixed with points that went through
    // ClientToScreen.
    static wxPoint Centre(wxWindow* window) { return testsupport::Mouse::Centre(window); }

    // Press at `down`, move to `up`, release; returns the events the gesture
    // caused (the sentinel's own event is not among them).
    std::vector<Emitted> Gesture(const wxPoint& down, const wxPoint& up)
    {
        // Drops what earlier gestures left behind, including the sentinel event that ended the
        // last one, which would otherwise satisfy the wait below at once.
        events_.clear();
        mouse_.Drag(down, up);
        mouse_.Click(Centre(sentinel_));
        // Waits for the sentinel's event to be the last one recorded. It was clicked after the
        // gesture, so the gesture's own events stand before it in events_. This also lets a test
        // prove that nothing was emitted without waiting out a fixed delay.
        const bool seen = testsupport::PumpUntil(
            [&] { return !events_.empty() && events_.back().id == kSentinelId; }, 5s);
        EXPECT_TRUE(seen) << "the sentinel click never arrived";
        // Cuts off the sentinel's event if it came: {101, 9000} becomes {101}, and {9000} becomes
        // an empty list. After a timeout nothing is cut, since the last entry would then be an
        // event of the control under test.
        std::vector<Emitted> caused(events_.begin(), events_.end() - (seen ? 1 : 0));
        return caused;
    }

    // A drag of no distance, sent through Gesture so that it gets the same wait and the same
    // trimmed result as a real drag.
    std::vector<Emitted> Click(wxWindow* window) { return Gesture(Centre(window), Centre(window)); }

    // Must stay different from the id of every control a test creates, because Gesture knows the
    // sentinel's event by this id alone.
    static constexpr int kSentinelId = 9000;
    std::unique_ptr<skintest::TestFrame> frame_;
    wxPanel* panel_ = nullptr;
    wxSkinCheckBox* sentinel_ = nullptr;
    testsupport::Mouse mouse_;
    std::vector<Emitted> events_;
};

// Each row gives a press point, a release point and the button expected to answer. Where a click
// is expected, it carries the id of the button under the release: pressing on A and releasing on B
// reports 102, not 101.
TEST_F(SkinButtonsTest, ButtonClicksOnReleaseOverAnEnabledButton)
{
    auto* a = new wxSkinButton(panel_, 101, "", wxPoint(20, 20), wxSize(60, 30));
    auto* b = new wxSkinButton(panel_, 102, "", wxPoint(120, 20), wxSize(60, 30));
    auto* off = new wxSkinButton(panel_, 103, "", wxPoint(220, 20), wxSize(60, 30));
    off->Disable();
    Settle();
    // A point on the bare panel: the buttons span y 20 to 50, and the sentinel begins at x 340, y
    // 230.
    const wxPoint empty = panel_->ClientToScreen(wxPoint(150, 150));
    const struct {
        const char* row;
        wxPoint down, up;
        wxWindow* clicked;  // null: no click
    } rows[] = {
        {"press and release on A", Centre(a), Centre(a), a},
        {"press on A, release on the panel", Centre(a), empty, nullptr},
        // The window system's pointer grab gives this release to the panel,
        // where the press began; B never sees it.
        {"press on the panel, release on B", empty, Centre(b), nullptr},
        {"press on A, release on B", Centre(a), Centre(b), b},
        {"press on A, release on the disabled button", Centre(a), Centre(off), nullptr},
        {"press and release on the disabled button", Centre(off), Centre(off), nullptr},
        {"press on the panel, release on it", empty, empty, nullptr},
    };
    for (const auto& row : rows) {
        const std::vector<Emitted> caused = Gesture(row.down, row.up);
        // Rows without a click end here, before the checks below read caused[0] from an empty
        // list.
        if (!row.clicked) {
            EXPECT_TRUE(caused.empty()) << row.row << ": " << caused.size() << " events";
            continue;
        }
        // Fatal, because the lines below index the first event. Asking for exactly one also
        // catches a gesture that emits twice.
        ASSERT_EQ(caused.size(), 1u) << row.row;
        EXPECT_EQ(caused[0].type, wxEVT_BUTTON) << row.row;
        EXPECT_EQ(caused[0].id, row.clicked->GetId()) << row.row;
        EXPECT_EQ(caused[0].object, row.clicked) << row.row;
        EXPECT_EQ(caused[0].payload, 0) << row.row;
    }
}

// The first three rows press the same box and build on each other, so their order matters: the
// value goes false, true, false, true. Each event must carry the new state twice, as its integer
// payload and as the value the handler reads from the box.
TEST_F(SkinButtonsTest, CheckBoxTogglesOnPressAndReportsTheNewState)
{
    auto* box = new wxSkinCheckBox(panel_, 201, "", wxPoint(20, 20), wxSize(20, 20));
    auto* off = new wxSkinCheckBox(panel_, 202, "", wxPoint(60, 20), wxSize(20, 20));
    // Checked before it is disabled, so the last row can tell a box that was left alone (still
    // true) from one that was cleared.
    off->SetValue(true);
    off->Disable();
    Settle();
    const struct {
        const char* row;
        wxSkinCheckBox* target;
        std::vector<Emitted> expected;  // object and payload; the state the handler read
        bool after;
    } rows[] = {
        {"first press checks", box, {{wxEVT_CHECKBOX, 201, box, 1, true}}, true},
        {"second press unchecks", box, {{wxEVT_CHECKBOX, 201, box, 0, false}}, false},
        {"third press checks again", box, {{wxEVT_CHECKBOX, 201, box, 1, true}}, true},
        // The window system delivers no mouse input to a disabled window.
        {"a disabled box is left alone", off, {}, true},
    };
    for (const auto& row : rows) {
        const std::vector<Emitted> caused = Click(row.target);
        // Equal sizes let the loop index both lists with i. For the disabled box both are empty
        // and only the state checks below run.
        ASSERT_EQ(caused.size(), row.expected.size()) << row.row;
        for (std::size_t i = 0; i < caused.size(); ++i) {
            EXPECT_EQ(caused[i].type, row.expected[i].type) << row.row;
            EXPECT_EQ(caused[i].id, row.expected[i].id) << row.row;
            EXPECT_EQ(caused[i].object, row.expected[i].object) << row.row;
            EXPECT_EQ(caused[i].payload, row.expected[i].payload) << row.row;
            EXPECT_EQ(caused[i].valueInHandler, row.expected[i].valueInHandler) << row.row;
        }
        EXPECT_EQ(row.target->GetValue(), row.after) << row.row;
        EXPECT_EQ(row.target->IsChecked(), row.after) << row.row;
    }
}

// The rows share one set of radio buttons and run in order, each starting from the selection the
// previous one left. The strings list P Q R S T, and the static text has no place in them.
TEST_F(SkinButtonsTest, RadioGroupsAreRunsBetweenGroupStarts)
{
    // P Q <text> R S T; P and S start groups.
    std::vector<wxSkinRadiobutton*> radios;
    const char* names = "PQRST";
    int x = 20;
    // Child order decides the groups, so the text is created between Q and R. The x positions come
    // out as P 20, Q 60, text 100, R 140, S 180 and T 220, with ids 300 to 304.
    for (int i = 0; i < 5; ++i) {
        if (i == 2) {
            new wxStaticText(panel_, wxID_ANY, "between", wxPoint(x, 20), wxSize(30, 20));
            x += 40;
        }
        // Gives the groups P Q R and S T: a group runs from one start to the next.
        const long style = (i == 0 || i == 3) ? wxRB_GROUP : 0;
        radios.push_back(new wxSkinRadiobutton(panel_, 300 + i, std::string(1, names[i]), wxPoint(x, 20),
                                               wxSize(20, 20), style));
        x += 40;
    }
    Settle();
    // All but Q selected to start with: each radio its own group for a moment.
    for (int i : {0, 2, 3, 4}) {
        const long style = radios[i]->GetWindowStyleFlag();
        // With the group bit set for the moment, selecting R or T does not clear the ones before
        // it. The ascending order matters too: P's run still reaches R and S's run still reaches
        // T, so P and S have to be set first. The result is 10111.
        radios[i]->SetWindowStyleFlag(style | wxRB_GROUP);
        radios[i]->SetValue(true);
        radios[i]->SetWindowStyleFlag(style);
    }
    // From 10111, pressing Q clears P and R and gives 01011. Pressing T, already selected, turns
    // it off with payload 0 and gives 01010. Pressing T again clears S and gives 01001, and
    // pressing R clears Q and gives 00101.
    const struct {
        const char* row;
        int pressed;
        int payload;
        std::string selected;  // P Q R S T, 1 when selected
    } rows[] = {
        {"pressing Q clears P and R, not S or T", 1, 1, "01011"},
        {"pressing the selected T deselects it alone", 4, 0, "01010"},
        {"pressing T clears S only", 4, 1, "01001"},
        {"pressing R clears Q across the text", 2, 1, "00101"},
    };
    for (const auto& row : rows) {
        const std::vector<Emitted> caused = Click(radios[row.pressed]);
        ASSERT_EQ(caused.size(), 1u) << row.row;
        EXPECT_EQ(caused[0].type, wxEVT_RADIOBUTTON) << row.row;
        // Only the pressed radio button reports. The ones it clears change without an event, which
        // the size check above covers.
        EXPECT_EQ(caused[0].id, 300 + row.pressed) << row.row;
        EXPECT_EQ(caused[0].object, radios[row.pressed]) << row.row;
        EXPECT_EQ(caused[0].payload, row.payload) << row.row;
        std::string selected;
        for (auto* radio : radios)
            selected += radio->GetValue() ? '1' : '0';
        EXPECT_EQ(selected, row.selected) << row.row;
    }
    // Selecting through the program clears the group without an event.
    events_.clear();
    // events_ was emptied just before, since it still held the last row's events and the
    // sentinel's. From 00101, selecting P clears R and leaves T in the other group, which gives
    // 10001.
    radios[0]->SetValue(true);
    // There is no gesture here and so no sentinel to wait for. The short pump gives a queued event
    // the chance to arrive before the list is checked.
    testsupport::Pump(50ms);
    EXPECT_TRUE(events_.empty());
    std::string selected;
    for (auto* radio : radios)
        selected += radio->GetValue() ? '1' : '0';
    EXPECT_EQ(selected, "10001");
}

// Every ampersand goes, even a doubled one, so "&&" does not become a literal "&": the spaces on
// both sides of it remain and "Play  Stop" has two. SetLabel stores its text untouched, which the
// last check shows with the same string.
TEST_F(SkinButtonsTest, LabelsDropAmpersandsOnlyAtConstruction)
{
    auto* button = new wxSkinButton(panel_, wxID_ANY, "&Play && &Stop", wxPoint(20, 20), wxSize(60, 30));
    auto* box = new wxSkinCheckBox(panel_, wxID_ANY, "&Loop", wxPoint(20, 60), wxSize(20, 20));
    auto* radio = new wxSkinRadiobutton(panel_, wxID_ANY, "Fa&st", wxPoint(60, 60), wxSize(20, 20));
    EXPECT_EQ(button->GetLabel(), "Play  Stop");
    EXPECT_EQ(box->GetLabel(), "Loop");
    EXPECT_EQ(radio->GetLabel(), "Fast");
    button->SetLabel("&Play && &Stop");
    EXPECT_EQ(button->GetLabel(), "&Play && &Stop");
}

TEST_F(SkinButtonsTest, KindsAndBestSizes)
{
    auto* button = new wxSkinButton(panel_, wxID_ANY, "", wxPoint(20, 20));
    auto* labelled = new wxSkinButton(panel_, wxID_ANY, "Map", wxPoint(20, 60));
    auto* box = new wxSkinCheckBox(panel_, wxID_ANY, "", wxPoint(100, 20));
    auto* radio = new wxSkinRadiobutton(panel_, wxID_ANY, "", wxPoint(140, 20));
    EXPECT_EQ(button->GetKind(), skin::kButton);
    EXPECT_EQ(box->GetKind(), skin::kCheckBox);
    EXPECT_EQ(radio->GetKind(), skin::kRadioButton);

    // Measured at run time because the extent depends on the font in use. The label row then
    // expects this size plus 6 each way, whatever the picture's size.
    const wxSize text = wxClientDC(labelled).GetTextExtent("Map");
    const wxImage picture = Solid(17, 9, kRed);
    const struct {
        const char* row;
        wxSkinWindow* window;
        wxImage normal;
        wxSize expected;
    } rows[] = {
        {"button, no picture", button, wxImage(), wxSize(10, 10)},
        {"button, picture", button, picture, wxSize(17, 9)},
        {"button, label over picture", labelled, picture, wxSize(text.x + 6, text.y + 6)},
        {"check box, no picture", box, wxImage(), wxSize(25, 25)},
        {"check box, picture", box, picture, wxSize(17, 9)},
        {"radio button, no picture", radio, wxImage(), wxSize(0, 0)},
        {"radio button, picture", radio, picture, wxSize(17, 9)},
    };
    for (const auto& row : rows) {
        row.window->SetNormalImage(row.normal);
        // wxWidgets caches a window's best size. Without this call a row could get back the size
        // worked out for the previous row's picture.
        row.window->InvalidateBestSize();
        EXPECT_EQ(row.window->GetBestSize(), row.expected) << row.row;
    }
}

// Objects made through the wxWidgets class table are only default-constructed and never get a
// Create call here. Reading their value and deleting them must therefore work with no window
// behind them.
TEST_F(SkinButtonsTest, CreatedByClassNameWithoutAWindow)
{
    for (const char* name : {"wxSkinButton", "wxSkinCheckBox", "wxSkinRadiobutton"}) {
        wxObject* object = wxCreateDynamicObject(name);
        // The factory returns null for a name that is not registered, and the lines below use the
        // pointer.
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(wxSkinWindow))) << name;
        if (auto* box = dynamic_cast<wxSkinCheckBox*>(object)) {
            EXPECT_FALSE(box->GetValue()) << name;
        }
        if (auto* radio = dynamic_cast<wxSkinRadiobutton*>(object)) {
            EXPECT_FALSE(radio->GetValue()) << name;
        }
        // No parent window has taken these objects over, so the test deletes them itself.
        delete object;
    }
}

// The skin's default looks reach each control by its kind; the "checked"
// picture fills the pressed slot of the check box and the radio button.
TEST_F(SkinButtonsTest, DefaultLooksFollowTheKind)
{
    testsupport::TempFolder folder("buttons");
    folder.Write("skin/skin.xml", R"(<skin>
      <Buttons><default normal="b.png" pressed="bp.png"/></Buttons>
      <Checkboxes><default normal="c.png" checked="cc.png"/></Checkboxes>
      <Radiobuttons><default normal="r.png" checked="rc.png"/></Radiobuttons>
    </skin>)");
    // The two sizes of each kind differ by one pixel in width, 30 and 31, 14 and 13, 16 and 15, so
    // the size alone tells which file landed in which slot.
    const struct {
        const char* file;
        wxSize size;
    } pictures[] = {{"b.png", {30, 12}}, {"bp.png", {31, 12}}, {"c.png", {14, 15}},
                    {"cc.png", {13, 15}}, {"r.png", {16, 17}}, {"rc.png", {15, 17}}};
    for (const auto& picture : pictures) {
        // Written next to skin.xml, because the description names the pictures without a folder.
        const std::string path = folder.File(std::string("skin/") + picture.file);
        ASSERT_TRUE(skintest::WritePng(Solid(picture.size.x, picture.size.y, kRed), path)) << path;
    }
    // Loaded before the controls are created. They are given no pictures by the test, so the sizes
    // checked below can only come from the skin.
    ASSERT_TRUE(wxSkinRegistry::Get()->LoadSkin(wxString::FromUTF8(folder.File("skin/skin.xml"))));

    auto* button = new wxSkinButton(panel_, wxID_ANY, "", wxPoint(20, 20));
    auto* box = new wxSkinCheckBox(panel_, wxID_ANY, "", wxPoint(60, 20));
    auto* radio = new wxSkinRadiobutton(panel_, wxID_ANY, "", wxPoint(100, 20));
    const struct {
        const char* row;
        wxSkinWindow* window;
        wxSize normal, pressed;
    } rows[] = {
        {"button", button, {30, 12}, {31, 12}},
        {"check box", box, {14, 15}, {13, 15}},
        {"radio button", radio, {16, 17}, {15, 17}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.window->GetNormalImage().GetSize(), row.normal) << row.row;
        EXPECT_EQ(row.window->GetPressedImage().GetSize(), row.pressed) << row.row;
        EXPECT_EQ(row.window->GetBestSize(), row.normal) << row.row;
    }
}

// The check mark: the "checked" picture, drawn with its mask over the normal
// picture while checked.
TEST_F(SkinButtonsTest, CheckMarkShowsWhileChecked)
{
    // A blue square from 6 to 13 in both directions on the key colour. Over the red picture, pixel
    // (10, 10) turns blue while (2, 2) stays red through the mask.
    wxImage mark = Solid(20, 20, kMaskColour);
    mark.SetRGB(wxRect(6, 6, 8, 8), kBlue.Red(), kBlue.Green(), kBlue.Blue());
    mark.SetMaskColour(kMaskColour.Red(), kMaskColour.Green(), kMaskColour.Blue());
    auto* box = new wxSkinCheckBox(panel_, 401, "", wxPoint(20, 20), wxSize(20, 20));
    auto* radio = new wxSkinRadiobutton(panel_, 402, "", wxPoint(60, 20), wxSize(20, 20));
    for (wxSkinWindow* window : {static_cast<wxSkinWindow*>(box), static_cast<wxSkinWindow*>(radio)}) {
        window->SetNormalImage(Solid(20, 20, kRed));
        window->SetPressedImage(mark);
        window->SetOverImage(wxImage());
    }
    Settle();
    // Polls, because the repaint comes some time after the change of state. The corner must be red
    // as well, so a mark drawn without its mask, or without the normal picture below it, does not
    // pass.
    const auto shows = [&](wxWindow* window, const wxColour& centre) {
        return testsupport::PumpUntil(
            [&] {
                const wxImage shot = Grab(window);
                return shot.IsOk() && ColourText(shot, 10, 10) == ColourText(centre) &&
                       ColourText(shot, 2, 2) == ColourText(kRed);
            },
            5s);
    };
    // The actions run in order on shared state: the box goes unchecked, checked, unchecked and
    // checked again, then the radio button is selected and deselected. Both presses and SetValue
    // have to lead to a repaint.
    const struct {
        const char* row;
        wxWindow* window;
        std::function<void()> act;
        wxColour centre;
    } rows[] = {
        {"box unchecked", box, [] {}, kRed},
        {"box checked by a press", box, [&] { Click(box); }, kBlue},
        {"box unchecked by a press", box, [&] { Click(box); }, kRed},
        {"box checked by the program", box, [&] { box->SetValue(true); }, kBlue},
        {"radio selected by a press", radio, [&] { Click(radio); }, kBlue},
        {"radio deselected by the program", radio, [&] { radio->SetValue(false); }, kRed},
    };
    for (const auto& row : rows) {
        row.act();
        EXPECT_TRUE(shows(row.window, row.centre))
            << row.row << ": centre shows " << ColourText(Grab(row.window), 10, 10);
    }
}

// A press shows the pressed picture, stretched to the button, until the
// repaint the release asks for.
TEST_F(SkinButtonsTest, PressShowsThePressedPictureUntilRelease)
{
    auto* button = new wxSkinButton(panel_, 601, "", wxPoint(20, 20), wxSize(60, 30));
    new wxSkinButton(panel_, 602, "", wxPoint(120, 20), wxSize(60, 30));
    // The pictures are much smaller than the 60x30 button. One drawn at its own size could not
    // cover both sampled points, (1, 1) and (58, 28), so the checks prove the stretching as well
    // as the colour.
    button->SetNormalImage(Solid(6, 3, kRed));
    button->SetPressedImage(Solid(3, 3, kBlue));
    button->SetOverImage(wxImage());
    Settle();
    const auto shows = [&](const wxColour& colour) {
        return testsupport::PumpUntil(
            [&] {
                const wxImage shot = Grab(button);
                return shot.IsOk() && ColourText(shot, 1, 1) == ColourText(colour) &&
                       ColourText(shot, 58, 28) == ColourText(colour);
            },
            5s);
    };
    // The mouse is driven step by step here, since Gesture would release the button before the
    // pressed picture could be read.
    mouse_.MoveTo(Centre(button));
    EXPECT_TRUE(shows(kRed)) << "before the press";
    mouse_.Down();
    // Not fatal on purpose of order: the release below still runs when this check fails, so the
    // simulated button is not left held down.
    EXPECT_TRUE(shows(kBlue)) << "while pressed";
    mouse_.Up();
    EXPECT_TRUE(shows(kRed)) << "after the release";
}

// The label is drawn centred in the foreground colour, or in the stock grey
// when the button is disabled.
TEST_F(SkinButtonsTest, DisabledButtonDrawsItsLabelGrey)
{
    const wxColour kGrey(128, 128, 128);
    auto* button = new wxSkinButton(panel_, 501, "MMMM", wxPoint(20, 20), wxSize(160, 60));
    new wxSkinButton(panel_, 502, "", wxPoint(200, 20), wxSize(40, 40));
    // Both states get a plain white picture, so blue or grey pixels can only come from the label.
    button->SetNormalImage(Solid(4, 4, kWhite));
    button->SetDisabledImage(Solid(4, 4, kWhite));
    button->SetOverImage(wxImage());
    // Large, bold letters give strokes with fully covered pixels. The counts below match colours
    // exactly, and the blended pixels at the edges of letters match neither.
    button->SetFont(wxFont(wxFontInfo(24).Bold()));
    button->SetForegroundColour(kBlue);
    Settle();
    const auto count = [](const wxImage& shot, const wxColour& colour) {
        int n = 0;
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = 0; x < shot.GetWidth(); ++x)
                if (shot.GetRed(x, y) == colour.Red() && shot.GetGreen(x, y) == colour.Green() &&
                    shot.GetBlue(x, y) == colour.Blue())
                    ++n;
        return n;
    };
    const struct {
        const char* row;
        bool enabled;
        wxColour shown, absent;
    } rows[] = {
        {"enabled: foreground colour", true, kBlue, kGrey},
        {"disabled: grey", false, kGrey, kBlue},
    };
    for (const auto& row : rows) {
        button->Enable(row.enabled);
        button->Refresh();
        wxImage shot;
        const bool drawn = testsupport::PumpUntil(
            [&] {
                shot = Grab(button);
                // Asks for more than 20 pixels of the expected colour and none of the other. The
                // second half rejects a grab that still shows the previous state.
                return shot.IsOk() && count(shot, row.shown) > 20 && count(shot, row.absent) == 0;
            },
            5s);
        EXPECT_TRUE(drawn) << row.row << ": " << count(shot, row.shown) << " pixels of the label colour, "
                           << count(shot, row.absent) << " of the other";
        // Centred: the label's pixels sit on both sides of the middle.
        int left = 0;
        int right = 0;
        // Uses the last grab, which the wait above left in shot. For a width of 160 the split is
        // at x 80, and a label drawn wholly in one half would leave the other count at zero.
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = 0; x < shot.GetWidth(); ++x)
                if (ColourText(shot, x, y) == ColourText(row.shown))
                    ++(x < shot.GetWidth() / 2 ? left : right);
        EXPECT_GT(left, 0) << row.row;
        EXPECT_GT(right, 0) << row.row;
    }
}

}  // namespace
