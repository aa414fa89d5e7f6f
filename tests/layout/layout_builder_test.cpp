// Layout strings realized into a real frame under Xvfb: the sizers and
// windows they create with their flags, borders, proportions, ids, sizes
// and styles, the existing windows that stubs place, the registration check
// (its question answered by the test), the messages of every refusal, and
// the skin registry's frame layout step.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "layout/frame_layout.h"
#include "layout/gui_builder.h"
#include "layout/layout_items.h"
#include "skin/controls/skin_buttons.h"
#include "support/gui_test.h"
#include "support/gui_windows.h"

using namespace std::chrono_literals;

namespace {

// One question the builder put to the user, as received by the hook that SetUp installs.
struct Asked {
    wxString caption;
    wxString text;
};

// Gives each test a new frame, with the log captured and the builder's fatal question answered by
// code, so that no dialog can stop the run.
class LayoutBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = std::make_unique<testsupport::TestFrame>();
        top_ = frame_->panel;
        // The hook is shared by all builders, so the earlier one is kept for TearDown. Answering
        // false means "do not abort"; the test then reads what was asked from asked_.
        previous_ = wxGuiBuilder::SetFatalQuestion([this](const wxString& caption, const wxString& text) {
            asked_.push_back({caption, text});
            return false;
        });
    }
    // The installed lambda holds a pointer to this fixture, so it must be taken out before the
    // fixture is destroyed.
    void TearDown() override { wxGuiBuilder::SetFatalQuestion(previous_); }

    // A plain window of a fixed minimal size, outside the top window.
    wxWindow* Existing(int w = 60, int h = 20)
    {
        // The parent is the frame and not top_, so a test can see the builder move the window. As
        // with any wx child, the frame deletes it.
        auto* window = new wxPanel(frame_->frame, wxID_ANY, wxDefaultPosition, wxSize(w, h));
        // A sizer lays out by the minimal size; with it fixed, the expected positions can be
        // worked out exactly.
        window->SetMinSize(wxSize(w, h));
        return window;
    }

    // Realizes into the top window, makes the tree its sizer and lays it out.
    bool RealizeAndLayOut(wxGuiBuilder& builder, int id = -1)
    {
        // On failure top_ keeps the sizer it had, and nothing is laid out.
        if (!builder.Realize(top_, id))
            return false;
        // Hands the tree over: from here top_ owns the sizer and deletes it when another is set. A
        // test that calls Realize itself has to do this step too.
        top_->SetSizer(builder.GetTopSizer());
        top_->Layout();
        return true;
    }

    std::unique_ptr<testsupport::TestFrame> frame_;
    wxPanel* top_ = nullptr;
    testsupport::LogCapture log_;
    std::vector<Asked> asked_;
    wxGuiBuilder::FatalQuestion previous_;
};

// The three values a sizer keeps for an item, as a layout text is expected to set them.
struct Placement {
    int proportion;
    int flags;
    int border;
};

// The flags are compared whole, so an extra flag fails as well as a missing one. The assert on a
// missing item leaves only this function and the calling test goes on, which is why each message
// names the item.
void ExpectPlacement(const wxSizerItem* item, const Placement& p, const std::string& what)
{
    ASSERT_NE(item, nullptr) << what;
    EXPECT_EQ(item->GetProportion(), p.proportion) << what;
    EXPECT_EQ(item->GetFlag(), p.flags) << what;
    EXPECT_EQ(item->GetBorder(), p.border) << what;
}

TEST_F(LayoutBuilderTest, StubsAreStackedWithTheDefaultBorders)
{
    wxWindow* first = Existing();
    wxWindow* second = Existing();
    wxGuiBuilder builder("V{ $first $second }");
    // In these tests stubs are registered after Parse, when the builder already knows the labels
    // in the text.
    ASSERT_TRUE(builder.Parse(top_));
    ASSERT_TRUE(builder.RegisterStub(wxGbWindowStub("first", first)));
    ASSERT_TRUE(builder.RegisterStub(wxGbWindowStub("second", second)));
    ASSERT_TRUE(RealizeAndLayOut(builder));
    ASSERT_TRUE(frame_->Settle());

    auto* box = dynamic_cast<wxBoxSizer*>(builder.GetTopSizer());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetOrientation(), wxVERTICAL);
    ASSERT_EQ(box->GetItemCount(), 2u);
    EXPECT_EQ(box->GetItem(size_t{0})->GetWindow(), first);
    EXPECT_EQ(box->GetItem(size_t{1})->GetWindow(), second);
    // No border or alignment is written in the text, so these are the builder's own defaults.
    for (size_t i = 0; i < 2; ++i)
        ExpectPlacement(box->GetItem(i), {0, wxALL | wxCENTRE, 5}, "item " + std::to_string(i));

    // Moved into the top window, one above the other, 5 pixels all round;
    // the alignment value 1 of the defaults centres them across the box.
    EXPECT_EQ(first->GetParent(), top_);
    EXPECT_EQ(second->GetParent(), top_);
    // The 60-pixel window is centred in the width left between two 5-pixel borders. With a client
    // width of 400 that is 5 + (400 - 10 - 60) / 2 = 170.
    const int x = 5 + (top_->GetClientSize().x - 10 - 60) / 2;
    EXPECT_EQ(first->GetPosition(), wxPoint(x, 5));
    // 35 in all: the top border, the height and the bottom border of the first window, then the
    // top border of the second. Neighbouring borders add up and do not merge.
    EXPECT_EQ(second->GetPosition(), wxPoint(x, 5 + 20 + 5 + 5));
    EXPECT_TRUE(log_.Messages().empty());
    EXPECT_TRUE(asked_.empty());
}

TEST_F(LayoutBuilderTest, WindowDefaultsGiveExpansionAndProportion)
{
    wxWindow* left = Existing();
    wxWindow* right = Existing();
    // The %w entry sets defaults for the windows after it: border 0 on all sides, expansion from
    // the plus sign, and proportion 1. Neither window has settings of its own, so both must show
    // these.
    wxGuiBuilder builder("H{ %w.0a+,1 $left $right }");
    ASSERT_TRUE(builder.Parse(top_));
    builder.RegisterStub(wxGbWindowStub("left", left));
    builder.RegisterStub(wxGbWindowStub("right", right));
    ASSERT_TRUE(RealizeAndLayOut(builder));

    wxSizer* sizer = builder.GetTopSizer();
    ExpectPlacement(sizer->GetItem(left), {1, wxEXPAND | wxALL, 0}, "left");
    ExpectPlacement(sizer->GetItem(right), {1, wxEXPAND | wxALL, 0}, "right");
    const wxSize client = top_->GetClientSize();
    EXPECT_EQ(left->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(left->GetSize().x + right->GetSize().x, client.x);
    // An odd client width cannot be halved, so the two may differ by one pixel.
    EXPECT_LE(std::abs(left->GetSize().x - right->GetSize().x), 1);
    EXPECT_EQ(left->GetSize().y, client.y);

    // On screen: the two halves of the top window, no border between them.
    left->SetBackgroundColour(*wxRED);
    right->SetBackgroundColour(*wxBLUE);
    // The frame has to be on screen before the repaint is asked for, and the short pump below lets
    // the drawing arrive before the picture is taken.
    ASSERT_TRUE(frame_->Settle());
    left->Refresh();
    right->Refresh();
    top_->Update();
    testsupport::Pump(100ms);
    const wxImage shown = testsupport::Grab(top_);
    const int half = left->GetSize().x;
    EXPECT_EQ(testsupport::ColourText(shown, 1, 1), "255,0,0");
    // Column half - 1 is the last of the left window and column half the first of the right one,
    // so these samples would show a gap of even one pixel.
    EXPECT_EQ(testsupport::ColourText(shown, half - 1, client.y - 2), "255,0,0");
    EXPECT_EQ(testsupport::ColourText(shown, half, 1), "0,0,255");
    EXPECT_EQ(testsupport::ColourText(shown, client.x - 2, client.y - 2), "0,0,255");
}

TEST_F(LayoutBuilderTest, BorderSidesAndTheLastAlignmentSign)
{
    // A layout text with one stub named "one", and the placement expected for it. The first letter
    // of the text also tells the test which way the sizer runs.
    struct Case {
        const char* layout;
        Placement placement;
    };
    // Of two alignment signs the later one counts: "+-" gives centring and "-+" gives expansion,
    // with no trace of the first in the flags.
    const Case cases[] = {
        {"H{ $one .3lr- }", {0, wxLEFT | wxRIGHT | wxALIGN_CENTRE_HORIZONTAL, 3}},
        {"H{ $one .3lr+- }", {0, wxLEFT | wxRIGHT | wxALIGN_CENTRE_HORIZONTAL, 3}},
        {"V{ $one .3lr+- }", {0, wxLEFT | wxRIGHT | wxALIGN_CENTRE_HORIZONTAL, 3}},
        {"V{ $one .3lr-+ }", {0, wxLEFT | wxRIGHT | wxEXPAND, 3}},
    };
    for (const Case& c : cases) {
        // Made anew for each case, since the window is destroyed at the end of the round.
        wxWindow* one = Existing(40, 20);
        wxGuiBuilder builder(c.layout);
        ASSERT_TRUE(builder.Parse(top_));
        builder.RegisterStub(wxGbWindowStub("one", one));
        ASSERT_TRUE(RealizeAndLayOut(builder)) << c.layout;
        ExpectPlacement(builder.GetTopSizer()->GetItem(one), c.placement, c.layout);

        const wxSize client = top_->GetClientSize();
        const bool vertical = c.layout[0] == 'V';
        const bool expand = (c.placement.flags & wxEXPAND) != 0;
        if (vertical && expand) {
            // Only the left and right sides have a border, so the window starts at y = 0 and takes
            // the width less twice 3 pixels, while its height stays 20.
            EXPECT_EQ(one->GetRect(), wxRect(3, 0, client.x - 6, 20)) << c.layout;
        } else if (vertical) {
            // Centred between the two 3-pixel borders, not stretched.
            EXPECT_EQ(one->GetSize(), wxSize(40, 20)) << c.layout;
            // With a client width of 300 this is 3 + (300 - 6 - 40) / 2 = 130.
            EXPECT_EQ(one->GetPosition().x, 3 + (client.x - 6 - 40) / 2) << c.layout;
        } else {
            // Horizontal centring has no effect along the direction in which a horizontal sizer
            // runs, so the window stays at the left border in its own size.
            EXPECT_EQ(one->GetRect(), wxRect(3, 0, 40, 20)) << c.layout;  // not expanded
        }
        // The tree goes first and the window after it. The window is now a child of top_, and
        // without this it would still be there in the next case.
        top_->SetSizer(nullptr);
        one->Destroy();
    }
}

TEST_F(LayoutBuilderTest, GridOfStaticTextAndField)
{
    // The numbers are rows, then columns; 0 rows leaves the row count open. There are no stubs to
    // register, so Parse is not called here and Realize does that work itself.
    wxGuiBuilder builder("G(0,2){ 'Name' [--'x'--] }");
    ASSERT_TRUE(RealizeAndLayOut(builder));
    auto* grid = dynamic_cast<wxGridSizer*>(builder.GetTopSizer());
    ASSERT_NE(grid, nullptr);
    // A flex grid is also a wxGridSizer, so the first cast would accept one; this makes sure that
    // G gives the plain kind.
    EXPECT_EQ(dynamic_cast<wxFlexGridSizer*>(grid), nullptr);
    EXPECT_EQ(grid->GetCols(), 2);
    EXPECT_EQ(grid->GetRows(), 0);
    ASSERT_EQ(grid->GetItemCount(), 2u);
    auto* name = dynamic_cast<wxStaticText*>(grid->GetItem(size_t{0})->GetWindow());
    auto* field = dynamic_cast<wxTextCtrl*>(grid->GetItem(size_t{1})->GetWindow());
    ASSERT_NE(name, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(name->GetLabel(), "Name");
    EXPECT_EQ(field->GetValue(), "x");
    EXPECT_FALSE(field->IsMultiLine());
    EXPECT_EQ(name->GetParent(), top_);
    EXPECT_EQ(name->GetName(), "staticText");
    EXPECT_EQ(field->GetName(), "text");
    // Both items are in the one row: the same y, with the text left of the field.
    EXPECT_LT(name->GetPosition().x, field->GetPosition().x);
    EXPECT_EQ(name->GetPosition().y, field->GetPosition().y);
}

TEST_F(LayoutBuilderTest, FlexGridColumnGrows)
{
    // "c1,1" makes column 1 growable with proportion 1. Columns count from zero, so this is the
    // second one.
    wxGuiBuilder builder("F(2,2 c1,1){ 'a' 'b' 'c' 'd' }");
    ASSERT_TRUE(RealizeAndLayOut(builder));
    auto* flex = dynamic_cast<wxFlexGridSizer*>(builder.GetTopSizer());
    ASSERT_NE(flex, nullptr);
    EXPECT_EQ(flex->GetRows(), 2);
    EXPECT_EQ(flex->GetCols(), 2);
    EXPECT_TRUE(flex->IsColGrowable(1));
    EXPECT_FALSE(flex->IsColGrowable(0));
    EXPECT_FALSE(flex->IsRowGrowable(0));
    EXPECT_FALSE(flex->IsRowGrowable(1));
    const wxArrayInt& widths = flex->GetColWidths();
    ASSERT_EQ(widths.size(), 2u);
    // The growable column takes the width left over, so together they fill the client area. The
    // labels are all one letter long, so without growth the columns would be about equally wide.
    EXPECT_EQ(widths[0] + widths[1], top_->GetClientSize().x);
    EXPECT_GT(widths[1], widths[0]);
}

TEST_F(LayoutBuilderTest, EveryKindOfWindowIsCreated)
{
    // One item of each kind, in the order of the indexes used below: ten simple items at 0 to 9,
    // then the notebook, the panel and the captioned box at 12. An item added in the middle shifts
    // the checks after it.
    wxGuiBuilder builder(
        "V{ [_ok_] ['Press'] (*)'on' ( )'off' [X]'yes' [ ]'no' [=== 'l1' 'l2' ===] <hdiv> <vdiv> <spc:7,3>"
        "   T{ #'One'=V{ 'inside' } # } #=H{ 'in panel' } V'Caption'{ 'boxed' } }");
    ASSERT_TRUE(RealizeAndLayOut(builder));
    ASSERT_TRUE(frame_->Settle());
    wxSizer* sizer = builder.GetTopSizer();
    ASSERT_EQ(sizer->GetItemCount(), 13u);
    // Gives null for an item that holds a spacer or a sizer, which is why items 9 and 12 are
    // looked at directly.
    auto window = [&](size_t i) { return sizer->GetItem(i)->GetWindow(); };

    auto* ok = dynamic_cast<wxButton*>(window(0));
    ASSERT_NE(ok, nullptr);
    // 5100 is the toolkit's wxID_OK: the name between underscores picks a stock button. The quoted
    // 'Press' below is an ordinary label and gets a different id.
    EXPECT_EQ(ok->GetId(), 5100);
    EXPECT_EQ(ok->GetName(), "button");
    auto* press = dynamic_cast<wxButton*>(window(1));
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->GetLabel(), "Press");
    EXPECT_NE(press->GetId(), 5100);

    auto* on = dynamic_cast<wxRadioButton*>(window(2));
    auto* off = dynamic_cast<wxRadioButton*>(window(3));
    ASSERT_TRUE(on && off);
    // Creating the second button of the group must not take the selection from the first.
    EXPECT_TRUE(on->GetValue());
    EXPECT_FALSE(off->GetValue());
    EXPECT_EQ(on->GetLabel(), "on");
    EXPECT_EQ(on->GetName(), "radioButton");
    auto* yes = dynamic_cast<wxCheckBox*>(window(4));
    auto* no = dynamic_cast<wxCheckBox*>(window(5));
    ASSERT_TRUE(yes && no);
    EXPECT_TRUE(yes->GetValue());
    EXPECT_FALSE(no->GetValue());
    EXPECT_EQ(yes->GetName(), "check");

    auto* text = dynamic_cast<wxTextCtrl*>(window(6));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsMultiLine());
    // Each quoted string in the multi-line form is one line of the text, joined with a newline and
    // with none at the end.
    EXPECT_EQ(text->GetValue(), "l1\nl2");

    auto* hline = dynamic_cast<wxStaticLine*>(window(7));
    auto* vline = dynamic_cast<wxStaticLine*>(window(8));
    ASSERT_TRUE(hline && vline);
    EXPECT_FALSE(hline->IsVertical());
    EXPECT_TRUE(vline->IsVertical());
    // The line carries the same window name as a static text, so a search by name does not tell
    // the two apart.
    EXPECT_EQ(hline->GetName(), "staticText");

    wxSizerItem* spacer = sizer->GetItem(size_t{9});
    ASSERT_TRUE(spacer->IsSpacer());
    EXPECT_EQ(spacer->GetSpacer(), wxSize(7, 3));

    auto* notebook = dynamic_cast<wxNotebook*>(window(10));
    ASSERT_NE(notebook, nullptr);
    EXPECT_EQ(notebook->GetName(), "notebook");
    ASSERT_EQ(notebook->GetPageCount(), 2u);
    EXPECT_EQ(notebook->GetPageText(0), "One");
    // The second page has no caption in the text and is named after its position, counted from
    // one.
    EXPECT_EQ(notebook->GetPageText(1), "Tab 2");
    wxWindow* page = notebook->GetPage(0);
    // The content of a page goes into a sizer of its own, and its windows are children of the page
    // and not of the notebook or top_.
    ASSERT_NE(page->GetSizer(), nullptr);
    auto* inside = dynamic_cast<wxStaticText*>(page->GetSizer()->GetItem(size_t{0})->GetWindow());
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->GetParent(), page);
    EXPECT_EQ(inside->GetLabel(), "inside");
    // This style lets the Tab key move between the controls on the page.
    EXPECT_TRUE(page->HasFlag(wxTAB_TRAVERSAL));

    auto* panel = dynamic_cast<wxPanel*>(window(11));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "panel");
    ASSERT_NE(panel->GetSizer(), nullptr);
    EXPECT_EQ(panel->GetSizer()->GetItem(size_t{0})->GetWindow()->GetParent(), panel);

    wxSizerItem* boxItem = sizer->GetItem(size_t{12});
    // A captioned box is a sizer within the sizer, unlike the panel above, which is a window
    // holding one.
    ASSERT_TRUE(boxItem->IsSizer());
    auto* box = dynamic_cast<wxStaticBoxSizer*>(boxItem->GetSizer());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetOrientation(), wxVERTICAL);
    EXPECT_EQ(box->GetStaticBox()->GetLabel(), "Caption");
    EXPECT_TRUE(log_.Messages().empty());
}

TEST_F(LayoutBuilderTest, IdsComeFromStockNamesRegistrationsOrTheCounter)
{
    wxButton* named = nullptr;
    wxTextCtrl* field = nullptr;
    // Realized with a first id of 7000: 'a' gets 7000, the stock button keeps its own id, 'b'
    // takes 4321 from its registration, 'c' gets 7001 and the field 7002. An item with an id of
    // its own does not use up a number.
    wxGuiBuilder builder("V{ 'a' [_cancel_] ['b']:named 'c' [-'f'-]:field }");
    ASSERT_TRUE(builder.Parse(top_));
    // The registration gives the address to fill, then size, style and id. The pointer stays null
    // until Realize has created the button.
    ASSERT_TRUE(builder.RegisterStub(wxGbRegWindow<wxButton>("named", &named, wxSize(90, 33), 0, 4321)));
    ASSERT_TRUE(
        builder.RegisterStub(wxGbRegWindow<wxTextCtrl>("field", &field, wxDefaultSize, wxTE_PROCESS_ENTER | wxTE_READONLY)));
    ASSERT_TRUE(RealizeAndLayOut(builder, 7000));
    wxSizer* sizer = builder.GetTopSizer();
    EXPECT_EQ(sizer->GetItem(size_t{0})->GetWindow()->GetId(), 7000);
    EXPECT_EQ(sizer->GetItem(size_t{1})->GetWindow()->GetId(), wxID_CANCEL);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named, sizer->GetItem(size_t{2})->GetWindow());
    EXPECT_EQ(named->GetId(), 4321);
    EXPECT_EQ(named->GetSize(), wxSize(90, 33));
    EXPECT_EQ(sizer->GetItem(size_t{3})->GetWindow()->GetId(), 7001);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetId(), 7002);
    // The registered style is not taken over whole: of the two flags given, the read-only one
    // reaches the field and the other does not.
    EXPECT_TRUE(field->HasFlag(wxTE_READONLY));
    EXPECT_FALSE(field->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_TRUE(asked_.empty());
}

TEST_F(LayoutBuilderTest, RegistrationsThatFindNothingAreAskedAbout)
{
    // Realize is to leave these pointers null, so a caller can test for a control that was not
    // found.
    wxCheckBox* wrongClass = nullptr;
    wxButton* ghost = nullptr;
    wxWindow* untyped = nullptr;
    wxGuiBuilder builder("V{ ['b']:press <spc>:gap }");
    ASSERT_TRUE(builder.Parse(top_));
    // The label exists but belongs to a button, so a checkbox pointer must not be set to it.
    ASSERT_TRUE(builder.RegisterStub(wxGbRegWindow<wxCheckBox>("press", &wrongClass)));
    ASSERT_TRUE(builder.RegisterStub(wxGbRegWindow<wxButton>("ghost", &ghost)));
    ASSERT_TRUE(builder.RegisterStub(wxGbRegWindowBase("gap", &untyped)));  // a spacer has no window
    // Succeeds in spite of the three problems, because the hook answered that the application
    // should not be aborted.
    ASSERT_TRUE(builder.Realize(top_));
    // The problems are gathered into a single question, listed in the order of registration.
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].caption, "Fatal errors!");
    EXPECT_EQ(asked_[0].text,
              "Would you like to abort the application?\n\n"
              "Unable to set pointer reference for label 'press'\n"
              "Registered label 'ghost' did not reference any control!\n"
              "Unable to set pointer reference for label 'gap'");
    EXPECT_EQ(wrongClass, nullptr);
    EXPECT_EQ(ghost, nullptr);
    // Gives the realized tree an owner, since this test does not go through RealizeAndLayOut.
    top_->SetSizer(builder.GetTopSizer());
}

TEST_F(LayoutBuilderTest, RegistrationsAreRefusedWithTheirReasons)
{
    wxWindow* w = Existing();
    // Starts out non-null, so that the check further down can show the registration object
    // clearing it, even though the registration is then refused.
    wxWindow* address = w;
    // Stubs are told apart by the sum of their characters: 'a' + 'b' is 97 + 98 = 195, and so is
    // 'b' + 'a'. The two labels therefore count as one stub id.
    wxGuiBuilder builder("V{ $ab $ba }");
    ASSERT_TRUE(builder.Parse(top_));
    EXPECT_TRUE(builder.HasLabel("ab"));
    // HasLabel compares whole labels, so a longer name beginning with a known one is not found.
    EXPECT_FALSE(builder.HasLabel("abc"));
    EXPECT_FALSE(builder.RegisterStub(wxGbWindowStub("", w)));
    EXPECT_FALSE(builder.RegisterStub(wxGbWindowStub(-4, w)));
    EXPECT_TRUE(builder.RegisterStub(wxGbWindowStub("ab", w)));
    EXPECT_FALSE(builder.RegisterStub(wxGbWindowStub("ba", w)));  // same character sum
    EXPECT_FALSE(builder.RegisterStub(wxGbRegWindowBase("", &address)));
    EXPECT_EQ(address, nullptr);  // cleared on construction
    // Accepted although no control in the text is named "plain": a label without a match is
    // reported at Realize and not here.
    EXPECT_TRUE(builder.RegisterStub(wxGbRegWindowBase("plain")));
    EXPECT_FALSE(builder.RegisterStub(wxGbRegWindowBase("plain")));
    // The label was taken by a stub above, so stubs and registered windows share one set of names.
    EXPECT_FALSE(builder.RegisterStub(wxGbRegWindowBase("ab")));
    // One message for each of the six refusals, in call order. The accepted registrations log
    // nothing, or the comparison would fail.
    const std::vector<std::string> expected = {
        "Illegal stub ID!",
        "Illegal stub ID!",
        "Stub window ID already registered!",
        "Label is missing, no registering possible!",
        "Label 'plain' already registered!",
        "Label 'ab' already registered!",
    };
    EXPECT_EQ(log_.Messages(), expected);
}

TEST_F(LayoutBuilderTest, RealizationFailuresAreLogged)
{
    wxGuiBuilder noTop("V{ 'a' }");
    // Parse and Realize each check for the top window, so the message is expected twice.
    EXPECT_FALSE(noTop.Parse(nullptr));
    EXPECT_FALSE(noTop.Realize(nullptr));

    // Correct in syntax, so this fails only in the verification step, for lack of anything to
    // create.
    wxGuiBuilder empty("V{ }");
    EXPECT_FALSE(empty.Realize(top_));
    EXPECT_EQ(empty.GetTopSizer(), nullptr);

    wxGuiBuilder missing("V{ $nobody }");
    EXPECT_FALSE(missing.Realize(top_));

    // The text ends at the dot. Position 7 is the end of the 7 characters and, counted from one,
    // column 8. Each enclosing level of the parser adds its own line, from the border flags out to
    // the top sizer.
    wxGuiBuilder broken("V{ $a .");
    EXPECT_FALSE(broken.Realize(top_));

    const std::vector<std::string> expected = {
        "Please assign a topwindow",
        "Please assign a topwindow",
        "There are not enough window items or sizers to realize!",
        "Verification error(s) encountered",
        "No assigned window for element $" + std::to_string(layout::LabelNumber("nobody")),
        "Verification error(s) encountered",
        "At Row 1, Col 8 (Pos 7) - Missing border flags!",
        "At Row 1, Col 8 (Pos 7) - Unable to parse window item",
        "At Row 1, Col 8 (Pos 7) - Error parsing sizer contents",
        "At Row 1, Col 8 (Pos 7) - Error parsing the top sizer",
    };
    EXPECT_EQ(log_.Messages(), expected);
    // A failed Realize leaves no half-made controls behind in the top window.
    EXPECT_TRUE(top_->GetChildren().empty());
}

TEST_F(LayoutBuilderTest, FramesAncestorsAndTwiceHandedWindowsAreNotPlaced)
{
    const int number = layout::LabelNumber("held");
    // Realizes a layout whose only stub is the given window and expects just the two verification
    // messages. The exact comparison also shows that registering the window was accepted silently,
    // and that the refusal comes later, in Realize.
    auto refused = [&](wxWindow* top, wxWindow* window) {
        // Cleared first, because the log is shared by the calls below.
        log_.Clear();
        wxGuiBuilder builder("V{ $held 'x' }");
        builder.Parse(top);
        builder.RegisterStub(wxGbWindowStub("held", window));
        EXPECT_FALSE(builder.Realize(top));
        const std::vector<std::string> expected = {"No assigned window for element $" + std::to_string(number),
                                                   "Verification error(s) encountered"};
        EXPECT_EQ(log_.Messages(), expected);
    };
    // A registered frame.
    auto* other = new wxFrame(nullptr, wxID_ANY, "other");
    refused(top_, other);
    EXPECT_EQ(other->GetParent(), nullptr);
    // The frame has no parent that would delete it, so the test has to.
    other->Destroy();
    // The top window itself and its parent.
    auto* inner = new wxPanel(top_, wxID_ANY);
    // Moving a window into itself, or a parent into its own child, would make a loop in the window
    // tree.
    refused(inner, inner);
    refused(inner, top_);
    EXPECT_EQ(top_->GetParent(), frame_->frame);

    // One window under two names goes to the first substitute only.
    log_.Clear();
    // The labels have different numbers, so both registrations go through; only when the second
    // substitute wants the same window is there none left for it.
    wxWindow* shared = Existing();
    wxGuiBuilder builder("V{ $one $two }");
    builder.Parse(top_);
    builder.RegisterStub(wxGbWindowStub("one", shared));
    builder.RegisterStub(wxGbWindowStub("two", shared));
    EXPECT_FALSE(builder.Realize(top_));
    EXPECT_EQ(log_.Messages().front(),
              "No assigned window for element $" + std::to_string(layout::LabelNumber("two")));
}

TEST_F(LayoutBuilderTest, SubstitutesLeaveOtherSizersAndMoveIntoCreatedPanels)
{
    // In another window's sizer before: taken out of it.
    auto* elsewhere = new wxPanel(frame_->frame, wxID_ANY);
    // The window starts with another parent and in that parent's sizer. The toolkit allows a
    // window in one sizer at a time, so it has to leave the old one before it is added to the new
    // one.
    wxWindow* held = new wxPanel(elsewhere, wxID_ANY, wxDefaultPosition, wxSize(30, 30));
    auto* old = new wxBoxSizer(wxVERTICAL);
    old->Add(held);
    elsewhere->SetSizer(old);
    wxWindow* inner = Existing();

    wxGuiBuilder builder("V{ $held #=H{ $inner } }");
    ASSERT_TRUE(builder.Parse(top_));
    builder.RegisterStub(wxGbWindowStub("held", held));
    builder.RegisterStub(wxGbWindowStub("inner", inner));
    ASSERT_TRUE(RealizeAndLayOut(builder));
    // The old sizer still exists and belongs to its panel; only the item is gone from it.
    EXPECT_EQ(old->GetItemCount(), 0u);
    EXPECT_EQ(held->GetContainingSizer(), builder.GetTopSizer());
    EXPECT_EQ(held->GetParent(), top_);
    auto* panel = dynamic_cast<wxPanel*>(builder.GetTopSizer()->GetItem(size_t{1})->GetWindow());
    ASSERT_NE(panel, nullptr);
    // The parent must be the panel that the text creates around the stub and not top_, since a
    // sizer lays out children of its own window.
    EXPECT_EQ(inner->GetParent(), panel);
    EXPECT_EQ(inner->GetContainingSizer(), panel->GetSizer());
    EXPECT_TRUE(log_.Messages().empty());
}

// The toolkit's debug checks complain about alignment a sizer kind ignores;
// a layout text may ask for any sign in any sizer (an assert fails the test).
TEST_F(LayoutBuilderTest, EveryAlignmentInEverySizerKind)
{
    // Alignment signs alone and in pairs, on texts, spacers, radio buttons, checkboxes and lines.
    // The string is put into six sizers below, so one entry here tests each kind of them.
    const std::string items =
        "'a'+ 'b'- 'c'/ 'd'> 'e'_ 'f'< 'g'| 'h'^ 'i'+- 'j'+/ <spc>+> <spc>- ( )+ (*)/ [ ]> [x]_ <hdiv>+ <vdiv>/ ";
    // The two grids leave their rows open (0) with three columns, so the item list can grow
    // without a change here.
    const std::string layoutText = "V{ H{" + items + "} V{" + items + "} G(0,3){" + items + "} F(0,3 c1,1 r0,1){" +
                                   items + "} H'h'{" + items + "} V'v'{" + items + "} H{ V{ 'x' }+ V{ 'y' }/ }- }";
    wxGuiBuilder builder(layoutText);
    ASSERT_TRUE(RealizeAndLayOut(builder));
    ASSERT_TRUE(frame_->Settle());
    // A new size makes the sizers calculate again, which gives their checks a second chance to
    // complain.
    top_->SetSize(wxSize(500, 700));
    top_->Layout();
    testsupport::Pump(50ms);
    // Six sizers with the item list, and the last horizontal one that holds two aligned sizers.
    EXPECT_EQ(builder.GetTopSizer()->GetItemCount(), 7u);
    EXPECT_TRUE(log_.Messages().empty());
}

TEST_F(LayoutBuilderTest, FrameLayoutStepPlacesRegisteredWindows)
{
    auto* play = new wxSkinButton(frame_->frame, wxID_ANY, "play", wxDefaultPosition, wxSize(40, 20));
    wxWindow* unused = Existing();
    auto* otherFrame = new wxFrame(nullptr, wxID_ANY, "list");
    // Stands for the windows a skin has registered by name. Only btn_play occurs in the layout;
    // the unused window, the frame and the null entry must be passed over without a message.
    wxSkinTable<wxWindow*> windows;
    windows.emplace("btn_play", play);
    windows.emplace("unused", unused);
    windows.emplace("ListFrame", otherFrame);
    windows.emplace("nothing", nullptr);

    wxSizer* handed = nullptr;
    // The callback receives the finished tree and answers whether it took it. Here it does and
    // gives it to top_, which then owns it.
    EXPECT_TRUE(layout::ApplyFrameLayout(top_, "V{ $btn_play .2a [_ok_] }", windows, [&](wxSizer* sizer) {
        handed = sizer;
        top_->SetSizer(sizer);
        return true;
    }));
    ASSERT_NE(handed, nullptr);
    ExpectPlacement(handed->GetItem(play), {0, wxALL | wxCENTRE, 2}, "btn_play");
    EXPECT_EQ(play->GetParent(), top_);
    // A window the layout does not mention stays with its old parent.
    EXPECT_EQ(unused->GetParent(), frame_->frame);
    EXPECT_TRUE(log_.Messages().empty());
    EXPECT_TRUE(asked_.empty());

    // A frame that refuses the sizer: it is deleted (the window leaves it).
    top_->SetSizer(nullptr);
    // A stub placed by one layout can be placed again by the next, now that the first tree is
    // gone.
    EXPECT_FALSE(layout::ApplyFrameLayout(top_, "V{ $btn_play }", windows, [](wxSizer*) { return false; }));
    // A leftover pointer here would refer to a sizer that has been deleted.
    EXPECT_EQ(play->GetContainingSizer(), nullptr);

    // Names with the same character sum: the first in name order is placed,
    // the second refused, and the layout fails verification.
    windows.emplace("ab", Existing());
    windows.emplace("ba", Existing());
    // Removes earlier messages, so that the first one seen below comes from this call.
    log_.Clear();
    // The callback would accept the sizer, so the false result comes from the failed verification.
    EXPECT_FALSE(layout::ApplyFrameLayout(top_, "V{ $ab $ba }", windows, [](wxSizer*) { return true; }));
    ASSERT_FALSE(log_.Messages().empty());
    EXPECT_EQ(log_.Messages().front(), "Stub window ID already registered!");
    // The refused name leaves its substitute in the text without a window, and that is what fails
    // the layout.
    EXPECT_TRUE(log_.HasMessage("Verification error(s) encountered"));
    // A frame without a parent is not deleted along with the test frame.
    otherFrame->Destroy();
}

}  // namespace
