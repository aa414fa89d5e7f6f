// Layout strings parsed into item trees without a display: the grammar as a
// table of strings and the trees they give, the failures as a table of
// strings and the exact messages they log (position and nesting order), the
// position stack, and verification.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/log.h>

#include "layout/layout_items.h"
#include "layout/layout_parser.h"
#include "support/base_toolkit.h"

namespace {

// A reference to the toolkit's own list, not a copy: the parser and the verifier log into it, and
// clearing it here clears what the toolkit holds. The tests share it, so messages stay until
// something empties it.
std::vector<std::string>& g_log = testsupport::BaseToolkit::Errors();
// Registered by a static initializer, because GoogleTest has to know an environment before the
// tests are run. GoogleTest takes ownership and deletes the object, so nothing here may delete it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::BaseToolkit);

// Lower-case hex without a "0x" prefix, the way the expected trees spell flags: 0x20f0 gives
// "20f0". The cast is there because "%x" takes an unsigned argument.
std::string Hex(int v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(v));
    return text;
}

std::string FlagsText(const wxGbFlags& f)
{
    return "/" + std::to_string(f.proportion) + "," + Hex(f.flags) + "," + std::to_string(f.border);
}

// Declared ahead because the three dump functions call one another: a sizer prints its children
// through Dump, and Dump picks DumpSizer or DumpWindow again.
std::string Dump(const wxGbBaseItem& item);

// A compact form of a tree: sizers as letters with braces, windows by kind,
// then ":label" when there is one and "/proportion,flags(hex),border".
std::string DumpSizer(const wxGbSizerItem& s)
{
    // The enumerator's value is the index, so these letters must stay in the order of the sizer
    // type enum, and a new enumerator needs an entry at its place. A value beyond the table would
    // read outside it.
    static const char* const kLetters[] = {"H", "V", "F", "H'", "V'", "G", "?"};
    std::string out = kLetters[s.type];
    // The letter for a static box already ends in the opening quote, so adding the text and one
    // closing quote gives V'Box'.
    if (s.type == wxGbSizerItem::HSTATICBOX || s.type == wxGbSizerItem::VSTATICBOX)
        out += s.text.utf8_string() + "'";
    // Rows come before columns, and growables follow in their stored order, written one way
    // whatever the layout used: "r1 : 2" and "r1,2" both print as " r1,2".
    if (s.type == wxGbSizerItem::GRID || s.type == wxGbSizerItem::FLEXGRID) {
        out += "(" + std::to_string(s.rows) + "," + std::to_string(s.columns);
        for (const wxGbGrowable& g : s.growables)
            out += std::string(" ") + (g.isColumn ? "c" : "r") + std::to_string(g.index) + "," +
                   std::to_string(g.proportion);
        out += ")";
    }
    out += "{";
    for (std::size_t i = 0; i < s.children.size(); ++i)
        out += (i ? " " : "") + Dump(*s.children[i]);
    return out + "}";
}

// Prints the kind and what belongs to that kind; label and flags are left to Dump, which adds them
// for windows and sizers alike. A kind that gets a new field must print it here, or the tree
// comparison cannot notice a wrong value.
std::string DumpWindow(const wxGbWindowItem& w)
{
    const std::string text = "'" + w.text.utf8_string() + "'";
    switch (w.kind) {
        case wxGbWindowItem::SUBSTITUTE: return "$" + std::to_string(w.substitute);
        case wxGbWindowItem::STATICTEXT: return "static" + text;
        // The inner sizer goes through DumpSizer rather than Dump, so its own label and flags do
        // not show in the text. What follows the closing brace is the panel's label and flags, as
        // in panel'p'=H{...}:name/2,f1,5.
        case wxGbWindowItem::PANEL: return "panel" + text + (w.panelSizer ? "=" + DumpSizer(*w.panelSizer) : "");
        // The id stands directly before the quoted text. A stock button shows its number, as in
        // button5101'Stop it', and one without a stock name shows -1, as in button-1'Press'.
        case wxGbWindowItem::BUTTON: return "button" + std::to_string(w.windowId) + text;
        case wxGbWindowItem::RADIOBUTTON: return std::string("radio") + (w.value ? "*" : "") + text;
        case wxGbWindowItem::CHECKBOX: return std::string("check") + (w.value ? "*" : "") + text;
        case wxGbWindowItem::TEXTCTRL: return std::string(w.multiLine ? "mtext" : "text") + text;
        case wxGbWindowItem::HLINE: return "hline";
        case wxGbWindowItem::VLINE: return "vline";
        case wxGbWindowItem::SPACER:
            return "spc(" + std::to_string(w.spacerWidth) + "," + std::to_string(w.spacerHeight) + ")";
        case wxGbWindowItem::NOTEBOOK: {
            std::string out = "notebook[";
            for (std::size_t i = 0; i < w.pages.size(); ++i)
                out += (i ? " " : "") + Dump(*w.pages[i]);
            return out + "]";
        }
        default: return "?";
    }
}

// The pointer cast gives null for an item that is no sizer and so selects the branch. The
// reference cast after it throws std::bad_cast if the item is no window either, so a new item
// class fails loudly instead of printing something misleading.
std::string Dump(const wxGbBaseItem& item)
{
    std::string out;
    if (const auto* s = dynamic_cast<const wxGbSizerItem*>(&item))
        out = DumpSizer(*s);
    else
        out = DumpWindow(dynamic_cast<const wxGbWindowItem&>(item));
    if (!item.label.empty())
        out += ":" + item.label.utf8_string();
    return out + FlagsText(item.flags);
}

const std::string D = "/0,f1,5";  // the builder's default flags

struct TreeCase {
    const char* layout;
    std::string tree;
};

class LayoutParseTest : public ::testing::Test {
protected:
    // The log outlives a single test; without this, checks for an empty log would trip over
    // messages of the test that ran before.
    void SetUp() override { g_log.clear(); }
};

// Checks successful parses by their printed form, so a row covers structure, text, labels and
// flags at once. It also requires an empty log, which catches a parse that returns a tree but
// still complains.
TEST_F(LayoutParseTest, LayoutStringsGiveTheirTrees)
{
    // A named substitute is known by the number LabelNumber makes of its name, and the name also
    // becomes its label. The numbers are computed so that the rows need not repeat the character
    // sums.
    const int first = layout::LabelNumber("first"), second = layout::LabelNumber("second");
    const std::string sub = "$" + std::to_string(layout::LabelNumber("a"));
    // Reading flags: in ".3lr-" the 3 is the border, l adds 10 and r adds 20, and "-" adds 100,
    // which gives "/0,130,3". The four sides together are f0 and "+" is 2000, so "%w.0a+,1" makes
    // later windows "/1,20f0,0" while the sizer keeps D. In "$a:b" the written label replaces the
    // default "a", but the number stays that of "a".
    const TreeCase cases[] = {
        {"V{ $first $second }",
         "V{$" + std::to_string(first) + ":first" + D + " $" + std::to_string(second) + ":second" + D + "}" + D},
        // Window defaults: border 0 on all sides, expand, proportion 1.
        {"H{ %w.0a+,1 $a $a:b }", "H{" + sub + ":a/1,20f0,0 " + sub + ":b/1,20f0,0}" + D},
        {"H{ $a .3lr- }", "H{" + sub + ":a/0,130,3}" + D},
        {"H{ $a .3lr+- }", "H{" + sub + ":a/0,130,3}" + D},  // the later sign replaces the earlier
        {"H{ $a -+ }", "H{" + sub + ":a/0,20f0,5}" + D},
        {"G(0,2){ 'Name' [--'x'--] }", "G(0,2){static'Name'" + D + " text'x'" + D + "}" + D},
        {"F(2,2 c1,1){ $1 $2 $3 $4 }",
         "F(2,2 c1,1){$1" + D + " $2" + D + " $3" + D + " $4" + D + "}" + D},
        {"f( 0 , 2 r1 : 2  c0,3 ){$1 $2 $3}", "F(0,2 r1,2 c0,3){$1" + D + " $2" + D + " $3" + D + "}" + D},
        {"G(3){$1}", "G(3,0){$1" + D + "}" + D},
        {"G(,3){$1}", "G(0,3){$1" + D + "}" + D},
        {"V{ [_ok_] [_Cancel_:'Stop it'] [ _Index_ 'x' ] ['Press'] }",
         "V{button5100''" + D + " button5101'Stop it'" + D + " button5125'x'" + D + " button-1'Press'" + D + "}" +
             D},
        {"V{ ( )'a' (*)'b' (.) [ ] [X]'c' [x] }",
         "V{radio'a'" + D + " radio*'b'" + D + " radio*''" + D + " check''" + D + " check*'c'" + D + " check*''" + D +
             "}" + D},
        {"V{ [=== 'one' 'two' ===] [- 'a' 'b' -] [- -] }",
         "V{mtext'one\ntwo'" + D + " text'ab'" + D + " text''" + D + "}" + D},
        {"V{ <hdiv> <vdiv> <spc> <spc:7> <spc:7,3> }",
         "V{hline" + D + " vline" + D + " spc(5,5)" + D + " spc(7,7)" + D + " spc(7,3)" + D + "}" + D},
        {"V{ T{ # #'Second' } }", "V{notebook[panel''" + D + " panel'Second'" + D + "]" + D + "}" + D},
        // Flags right after a panel's text give way to the defaults and the
        // flags after its sizer; a label given there stays.
        {"V{ #'p'.2t:name = H{ $1 } ,2 }", "V{panel'p'=H{$1" + D + "}:name/2,f1,5}" + D},
        {"V'Box'{ $1 }", "V'Box'{$1" + D + "}" + D},
        {"V{ h'It\\'s'{ $2 } }", "V{H'It's'{$2" + D + "}" + D + "}" + D},
        {"/* a */ V{ /* b */\r\n $1 /* c */ .2a /* d */ +/* e */ ,3 :x }",
         "V{$1:x/3,20f0,2}" + D},
        {"V{ $1 < <spc> $2 ^ }", "V{$1/0,f0,5 spc(5,5)" + D + " $2/0,f0,5}" + D},
        {"V{ $1 / $2 > $3 _ $4 | }", "V{$1/0,8f0,5 $2/0,2f0,5 $3/0,4f0,5 $4" + D + "}" + D},
        // "%" starts both sets from zero; "%s" flags give nested sizers their
        // own flags, also when changed inside the nested sizer.
        {"V{ % $1 }", "V{$1/0,0,0}/0,0,0"},
        {"V{ %.2t $1 }", "V{$1/0,40,2}/0,40,2"},
        {"V{ %s.7t H{ $1 } H{ %s.1b $2 } }",
         "V{H{$1" + D + "}/0,41,7 H{$2" + D + "}/0,81,1}/0,41,7"},
        {"V{ %w,2 %w-,3 $1 } .1l", "V{$1/3,1f0,5}/0,11,1"},
        {"V{ $12 $abc_9 }", "V{$12" + D + " $" + std::to_string(layout::LabelNumber("abc_9")) + ":abc_9" + D + "}" + D},
    };
    for (const TreeCase& c : cases) {
        // Emptied for each row, so that the message printed on failure and the check for an empty
        // log belong to this layout alone.
        g_log.clear();
        auto top = layout::ParseLayout(wxString::FromUTF8(c.layout));
        // An assertion that ends the test, since the next line dereferences the tree. The rows
        // after a layout that does not parse are therefore not tried.
        ASSERT_TRUE(top) << c.layout << "\n" << (g_log.empty() ? "" : g_log.front());
        EXPECT_EQ(Dump(*top), c.tree) << c.layout;
        EXPECT_TRUE(g_log.empty()) << c.layout;
    }
}

struct FailureCase {
    std::string layout;
    std::vector<std::string> messages;  // in the order logged
};

const std::string kTop = "Error parsing the top sizer";
const std::string kContents = "Error parsing sizer contents";
const std::string kWindow = "Unable to parse window item";
const std::string kSizer = "Unable to parse sizer item";
const std::string kGrid = "Invalid or missing row / columns size for wx(flex)GridSizer";

// The messages without their position prefix (checked separately).
std::vector<std::string> WithoutPrefix(const std::vector<std::string>& log)
{
    // A message that begins with "At Row " loses everything through the first ") - ", whose four
    // characters are the + 4. Others pass unchanged, which matters for "Error parsing default
    // flags!", logged without a position.
    std::vector<std::string> out;
    for (const std::string& m : log) {
        const auto dash = m.find(") - ");
        out.push_back(m.rfind("At Row ", 0) == 0 && dash != std::string::npos ? m.substr(dash + 4) : m);
    }
    return out;
}

// A failing item logs its own reason first, then each enclosing level adds its message on the way
// out. The lists are compared whole, so a missing, extra or reordered message fails the row.
TEST_F(LayoutParseTest, BadLayoutStringsLogTheirErrorsInnermostFirst)
{
    // "V{ H{ $a . } }" shows the full chain: the missing flags, the window $a, the contents of H,
    // H as an item of V, the contents of V, and the top sizer. Growable indices start at 0, so
    // with two columns c2 is out of range. A row count of 0 is worked out from the items: two
    // items in two columns fill one row, so r1 is refused, while the three items of the tree table
    // make two rows and r1 is accepted.
    const FailureCase cases[] = {
        {"", {kTop}},
        {"$a", {kTop}},
        {"X{ }", {"Unknown type of sizer found!", kTop}},
        {"V{ X{ } }", {"Unknown type of sizer found!", kSizer, kContents, kTop}},
        {"V{ T }", {"Unknown type of sizer found!", kSizer, kContents, kTop}},
        {"G{ }", {"Expected begin sizer element '('", kTop}},
        {"V $a", {"Expected begin sizer element '{'", kTop}},
        {"V{ $one", {"Reached premature EOF (no sizer end found)", kContents, kTop}},
        {"V{ ! }", {"Unknown item '!' to parse", kContents, kTop}},
        {"V{ $a .x }", {"Missing border flags!", kWindow, kContents, kTop}},
        {"V{ H{ $a . } }", {"Missing border flags!", kWindow, kContents, kSizer, kContents, kTop}},
        {"V{ $a .99999a }", {"Missing border flags!", kWindow, kContents, kTop}},
        {"V{ $a ,x }", {"Missing proportion number!", kWindow, kContents, kTop}},
        {"V{ $a : }", {"Missing label at end of item", kWindow, kContents, kTop}},
        {"V{ $a } .", {"Missing border flags!", kTop}},
        {"V{ H{ $a } ,}", {"Missing proportion number!", kSizer, kContents, kTop}},
        {"V{ %w. }", {"Missing border flags!", "Error parsing default flags!", kContents, kTop}},
        {"V{ %,x }", {"Missing proportion number!", "Error parsing default flags!", kContents, kTop}},
        {"G(0,0){ $a }", {kGrid, kTop}},
        {"G(,){ $a }", {kGrid, kTop}},
        {"G(2,2 c1,1){ $a }", {kGrid, kTop}},
        {"G(2,2{ $a }", {kGrid, kTop}},
        {"G(1,1){ $a $b }", {kGrid, kTop}},                // more items than cells
        {"F(2,2 c2,1){ $a $b }", {kGrid, kTop}},           // column beyond the grid
        {"F(0,2 r1,1){ $a $b }", {kGrid, kTop}},           // two items fill one row
        {"F(2,2 c1,1 c1,2){ $a $b }", {kGrid, kTop}},      // the same column twice
        {"F(2,2 c1){ $a }", {kGrid, kTop}},
        {"F(99999,1){ $a }", {kGrid, kTop}},
        {"V'abc{ }", {"Error parsing label of static box sizer", kTop}},
        {"V{ 'abc }", {"Error while parsing static text label", kWindow, kContents, kTop}},
        {"V{ $ }", {"Error while parsing substitute number", kWindow, kContents, kTop}},
        {"V{ $99999999999 }", {"Error while parsing substitute number", kWindow, kContents, kTop}},
        {"V{ ['abc }", {"Error while parsing button text", kWindow, kContents, kTop}},
        {"V{ [_ok_'abc] }", {"Error while parsing button text", kWindow, kContents, kTop}},
        {"V{ [_ok] }", {"Premature end for button auto ID (missing end marker)", kWindow, kContents, kTop}},
        {"V{ [_nope_] }", {"Unknown auto ID for button!", kWindow, kContents, kTop}},
        {"V{ ['abc' }", {kWindow, kContents, kTop}},  // no closing bracket: no form matches
        {"V{ [X]'abc }", {"Error while parsing checkbox text", kWindow, kContents, kTop}},
        {"V{ (*)'abc }", {"Error while parsing checkbox text", kWindow, kContents, kTop}},
        {"V{ (x) }", {kWindow, kContents, kTop}},
        {"V{ [-- 'x' }", {"End of text ctrl element expected", kWindow, kContents, kTop}},
        {"V{ [-- 'x' ==] }", {"End of text ctrl element expected", kWindow, kContents, kTop}},
        {"V{ [-- 'x }", {"Error while parsing text", kWindow, kContents, kTop}},
        {"V{ <spc:> }", {"Error parsing spacer width / height values!", kWindow, kContents, kTop}},
        {"V{ <spc:3,> }", {"Error parsing spacer width / height values!", kWindow, kContents, kTop}},
        {"V{ <spc:3 }", {"Error parsing spacer width / height values!", kWindow, kContents, kTop}},
        {"V{ <hdiv }", {kWindow, kContents, kTop}},
        {"V{ <foo> }", {kWindow, kContents, kTop}},
        {"V{ T{ $a } }", {"Only panel items allowed in a wxNotebook item", kWindow, kContents, kTop}},
        {"V{ T{ # ", {"Reached premature EOF (no sizer end found)", kWindow, kContents, kTop}},
        {"V{ T{ #= } }",
         {"Unable to parse and assign sizer item", "Error while parsing tabsheet item", kWindow, kContents, kTop}},
        {"V{ #= X{} }",
         {"Unknown type of sizer found!", "Unable to parse and assign sizer item", kWindow, kContents, kTop}},
        {"V{ #'abc }", {"Error while parsing text", kWindow, kContents, kTop}},
        {"V{ /* open comment $a }", {"Reached premature EOF (no sizer end found)", kContents, kTop}},
    };
    for (const FailureCase& c : cases) {
        g_log.clear();
        // Failures here do not stop the loop, so one run shows every row whose messages changed.
        EXPECT_FALSE(layout::ParseLayout(wxString::FromUTF8(c.layout.data(), c.layout.size()))) << c.layout;
        EXPECT_EQ(WithoutPrefix(g_log), c.messages) << c.layout;
    }
}

TEST_F(LayoutParseTest, MessagesCarryRowColumnAndOffset)
{
    // Offsets count from 0, rows and columns from 1. The text has seven characters, so its end is
    // Pos 7 and Col 8, and the enclosing messages repeat that place because nothing was rolled
    // back.
    EXPECT_FALSE(layout::ParseLayout("V{ $one"));
    const std::vector<std::string> eof = {
        "At Row 1, Col 8 (Pos 7) - Reached premature EOF (no sizer end found)",
        "At Row 1, Col 8 (Pos 7) - Error parsing sizer contents",
        "At Row 1, Col 8 (Pos 7) - Error parsing the top sizer",
    };
    EXPECT_EQ(g_log, eof);

    // A CR LF pair counts as two rows; the unknown character is named.
    g_log.clear();
    // CR moves to row 2, the LF after it to row 3 and the later LF to row 4. Two blanks put the
    // "!" in column 3, and eleven characters stand before it, hence Pos 11.
    EXPECT_FALSE(layout::ParseLayout("V{\r\n  $a\n  !"));
    // Stops here when nothing was logged, because front() on an empty vector is undefined.
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "At Row 4, Col 3 (Pos 11) - Unknown item '!' to parse");

    // A form that matched and then failed is reported where it failed; the
    // enclosing messages at the start of the item it was rolled back to.
    g_log.clear();
    // The opening bracket is at offset 4, row 2, column 2. The name is read through its closing
    // underscore before it is looked up, so the first message points at offset 11, the closing
    // bracket; the other three point back at offset 4.
    EXPECT_FALSE(layout::ParseLayout("V{\n [_nope_] }"));
    const std::vector<std::string> stock = {
        "At Row 2, Col 9 (Pos 11) - Unknown auto ID for button!",
        "At Row 2, Col 2 (Pos 4) - Unable to parse window item",
        "At Row 2, Col 2 (Pos 4) - Error parsing sizer contents",
        "At Row 2, Col 2 (Pos 4) - Error parsing the top sizer",
    };
    EXPECT_EQ(g_log, stock);

    // A NUL inside the text reads as its end.
    g_log.clear();
    // The length is passed because a constructor without it would stop at the NUL and drop the
    // last three characters. The NUL is at offset 6, which is where the end is reported.
    const wxString withNul(L"V{ $a \0 }", 9);
    ASSERT_EQ(withNul.length(), 9u);
    EXPECT_FALSE(layout::ParseLayout(withNul));
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "At Row 1, Col 7 (Pos 6) - Reached premature EOF (no sizer end found)");

    // "%" settings: the last message has no position.
    g_log.clear();
    // The reading stops after the dot, at offset 6. The second message is compared in full, which
    // also shows that it has no position; the remaining two of the four come from the sizer
    // contents and the top sizer.
    EXPECT_FALSE(layout::ParseLayout("V{ %w. }"));
    ASSERT_EQ(g_log.size(), 4u);
    EXPECT_EQ(g_log[0], "At Row 1, Col 7 (Pos 6) - Missing border flags!");
    EXPECT_EQ(g_log[1], "Error parsing default flags!");
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST_F(LayoutParseTest, NestingIsBoundedAt64Sizers)
{
    // Taken from the parser, so the test follows when the bound changes. Exactly this many nested
    // sizers must still parse.
    const int limit = layout::kMaxSizerDepth;
    EXPECT_TRUE(layout::ParseLayout(Repeat("V{", limit) + "$a" + Repeat("}", limit)));
    EXPECT_TRUE(g_log.empty());

    // One more: the innermost is refused; each of the 64 around it reports
    // its failed child and its contents.
    auto deeper = layout::ParseLayout(Repeat("V{", limit + 1) + "$a" + Repeat("}", limit + 1));
    EXPECT_FALSE(deeper);
    const std::vector<std::string> messages = WithoutPrefix(g_log);
    // One message for the refused sizer, two for each level around it and one for the top: with a
    // limit of 64 that is 1 + 128 + 1 = 130.
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(1 + 2 * limit + 1));
    EXPECT_EQ(messages.front(), kSizer);
    EXPECT_EQ(messages.back(), kTop);

    // Panels' sizers count too, and a very deep text cannot exhaust the stack.
    g_log.clear();
    // None of the braces is closed, so a parser that read on to the end would first report the
    // premature EOF. Getting the sizer message first shows that it gave up at the depth bound,
    // long before the end of these 800,000 characters.
    EXPECT_FALSE(layout::ParseLayout(Repeat("V{#=", 200000)));
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(WithoutPrefix(g_log).front(), kSizer);
}

TEST_F(LayoutParseTest, PositionStackMarksCommitsAndRollsBack)
{
    // The offsets are a 0, b 1, CR 2, LF 3, c 4, and the end is 5. The first mark is set at 0 and
    // the second at 4, and the steps below undo one and keep the other.
    wxGbParseBuffer buffer("ab\r\nc");
    EXPECT_EQ(buffer.Peek(), L'a');
    buffer.Mark();
    buffer.Advance();
    buffer.Advance();
    buffer.Advance();  // CR
    EXPECT_EQ(buffer.Position().row, 2);
    buffer.Advance();  // LF
    EXPECT_EQ(buffer.Position().row, 3);
    EXPECT_EQ(buffer.Position().column, 1);
    EXPECT_EQ(buffer.Peek(), L'c');
    buffer.Mark();
    buffer.Advance();
    EXPECT_EQ(buffer.Peek(), L'\0');  // the end reads as 0, and stays there
    // Advancing at the end must not move the position: the offset stays 5, the length of the text.
    // Otherwise later error positions would lie beyond it.
    buffer.Advance();
    EXPECT_EQ(buffer.Position().offset, 5u);
    // Returns to the latest mark, offset 4, and uses it up; the mark at offset 0 is still there.
    // The commit that follows removes that one without going back to it, so the count falls to 0
    // and the offset remains 4.
    buffer.Rollback();
    EXPECT_EQ(buffer.Position().offset, 4u);
    buffer.Commit();  // keeps the top's place
    EXPECT_EQ(buffer.Marks(), 0u);
    EXPECT_EQ(buffer.Position().offset, 4u);
    EXPECT_EQ(buffer.ErrorPrefix(), "At Row 3, Col 1 (Pos 4) - ");
    buffer.Rollback();  // nothing to roll back to: the start position stays
    EXPECT_EQ(buffer.Position().offset, 4u);
}

TEST_F(LayoutParseTest, LabelNumbersAndStockNames)
{
    // The number is the plain sum of the character codes, 97 + 98 = 195 here, so the order of the
    // letters does not matter and different words can collide.
    EXPECT_EQ(layout::LabelNumber("ab"), 'a' + 'b');
    EXPECT_EQ(layout::LabelNumber("ab"), layout::LabelNumber("ba"));
    EXPECT_EQ(layout::LabelNumber(""), 0);
    // The sum would be 122 * 30,000,000 = 3,660,000,000, more than an int holds. It has to stop at
    // INT_MAX instead of wrapping round to a negative or small number.
    EXPECT_EQ(layout::LabelNumber(wxString(L'z', 30000000)), INT_MAX);
    EXPECT_EQ(layout::StockButtonId("ok"), 5100);
    EXPECT_EQ(layout::StockButtonId("ContextHelp"), 5112);
    // Stock names match regardless of case: the tree table gets the same 5125 from "Index". The
    // whole name has to match, so "okay" gives 0, the answer for an unknown name, although it
    // starts with "ok".
    EXPECT_EQ(layout::StockButtonId("INDEX"), 5125);
    EXPECT_EQ(layout::StockButtonId("okay"), 0);
}

// The pointers are borrowed from the tree, so the vector may be used only while the top sizer
// lives.
std::vector<wxGbBaseItem*> Collected(wxGbSizerItem& top)
{
    std::vector<wxGbBaseItem*> items;
    top.Collect(items);
    return items;
}

TEST_F(LayoutParseTest, VerificationReportsEveryProblem)
{
    // The flat list holds the top sizer, panels' sizers and notebook pages.
    auto nested = layout::ParseLayout("V{ $a T{ #=H{ $b } } }");
    // The six items are the outer V, $a, the notebook, its page panel, the panel's sizer H and $b.
    ASSERT_TRUE(nested);
    EXPECT_EQ(Collected(*nested).size(), 6u);

    // Empty braces are valid grammar, so the parse succeeds; it is the verification that refuses a
    // list holding nothing but the top sizer.
    auto empty = layout::ParseLayout("V{ }");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(layout::VerifyItems(Collected(*empty)));
    EXPECT_EQ(g_log, std::vector<std::string>{"There are not enough window items or sizers to realize!"});

    // Substitutes without windows, a zero number, a repeated label and two
    // words with the same character sum.
    g_log.clear();
    // "ab" and "ba" both give 195. Each of the two lacks a window and is reported for it, while
    // the shared number is reported once, as is the label "dup". Verification goes on after a
    // problem, so one call lists all five.
    auto top = layout::ParseLayout("V{ $0 $ab $ba 'x':dup 'y':dup }");
    ASSERT_TRUE(top);
    const std::vector<wxGbBaseItem*> items = Collected(*top);
    EXPECT_FALSE(layout::VerifyItems(items));
    const int ab = layout::LabelNumber("ab");
    const std::vector<std::string> expected = {
        "No substitute number found!",
        "No assigned window for element $" + std::to_string(ab),
        "No assigned window for element $" + std::to_string(ab),
        "Substitute element $" + std::to_string(ab) + " is defined more then once!",
        "Label 'dup' is defined more then once!",
    };
    EXPECT_EQ(g_log, expected);

    // Items without a type or kind.
    g_log.clear();
    // Built by hand, because an item without a type or kind is needed here. The sizer owns its
    // child through the unique_ptr and the child gets the sizer as its parent. With two items in
    // the list the message about too few items does not come up.
    wxGbSizerItem bare(nullptr);
    bare.children.push_back(std::make_unique<wxGbWindowItem>(&bare));
    EXPECT_FALSE(layout::VerifyItems(Collected(bare)));
    EXPECT_EQ(g_log, (std::vector<std::string>{"No sizer type specified!", "No window type specified!"}));
}

}  // namespace
