/*
 * Turns a layout text into a tree of sizer and window items by recursive descent. ParseLayout runs
 * a fresh Parser, whose ParseTop reads one sizer; ParseContents then reads what stands between the
 * braces and recurses through ParseSizer for nested sizers and through ParseWindowItem for
 * windows, where panels lead back to ParseSizer. The methods share the buffer position and the
 * nesting depth. Window forms are tried in turn under a mark, so a form that does not match leaves
 * the position as it was. On an error the levels log their own messages while unwinding, the
 * innermost first, and the result is null.
 */
#include "layout/layout_parser.h"

#include <climits>

#include <wx/log.h>

namespace {

struct StockName {
    const char* name;
    int id;
};

// No entry has id 0, which leaves 0 free as the "unknown name" result of StockButtonId.
const StockName kStockNames[] = {
    {"OK", 5100},       {"CANCEL", 5101},  {"APPLY", 5102},   {"YES", 5103},         {"NO", 5104},
    {"STATIC", 5105},   {"FORWARD", 5106}, {"BACKWARD", 5107}, {"DEFAULT", 5108},    {"MORE", 5109},
    {"SETUP", 5110},    {"RESET", 5111},   {"CONTEXTHELP", 5112}, {"YESTOALL", 5113}, {"NOTOALL", 5114},
    {"ABORT", 5115},    {"RETRY", 5116},   {"IGNORE", 5117},  {"ADD", 5118},         {"REMOVE", 5119},
    {"UP", 5120},       {"DOWN", 5121},    {"HOME", 5122},    {"REFRESH", 5123},     {"STOP", 5124},
    {"INDEX", 5125},
};

// Character classes are ASCII only: the meaning of a layout text must not
// depend on the locale.
bool IsLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsWordChar(wchar_t c)
{
    return IsLetter(c) || IsDigit(c) || c == L'_';
}

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

wchar_t Upper(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// No means the text is not of this form and the next one may try. Failed means the form was
// recognized but is malformed: an error has been logged and no other form is tried.
enum class Match { No, Yes, Failed };

// Undoes a mark unless the parse commits to what followed it.
class MarkGuard {
public:
    explicit MarkGuard(wxGbParseBuffer& buffer) : m_buffer(buffer) { m_buffer.Mark(); }
    // Runs on early returns and on "continue" too, so marks are closed in the reverse order of
    // their opening. After a failed form the position is back at the start of the item, which is
    // the place the caller's own message then names.
    ~MarkGuard()
    {
        if (!m_done)
            m_buffer.Rollback();
    }
    MarkGuard(const MarkGuard&) = delete;
    MarkGuard& operator=(const MarkGuard&) = delete;
    void Commit()
    {
        m_buffer.Commit();
        // Without this the destructor would roll back once more and drop a mark that belongs to an
        // outer guard.
        m_done = true;
    }

private:
    wxGbParseBuffer& m_buffer;
    bool m_done = false;
};

class Parser {
public:
    explicit Parser(const wxString& text) : m_buf(text) {}

    std::unique_ptr<wxGbSizerItem> ParseTop()
    {
        SkipSpace();
        auto top = ParseSizer(nullptr);
        if (!top) {
            // ParseSizer returns null without a message when the text does not start with a
            // letter, as with an empty text, so this is then the only report.
            Error("Error parsing the top sizer");
            return nullptr;
        }
        return top;
    }

private:
    // The message goes through "%s" because it may hold characters from the layout text, which
    // must not be read as format directives.
    void Error(const wxString& message) { wxLogError("%s", m_buf.ErrorPrefix() + message); }

    bool AtEnd() const { return m_buf.Peek() == L'\0'; }

    // White space and block comments (an unterminated comment runs to the end).
    void SkipSpace()
    {
        // Loops because blanks and comments may follow each other in any mix.
        for (;;) {
            const wchar_t c = m_buf.Peek();
            if (IsSpace(c)) {
                m_buf.Advance();
            } else if (c == L'/' && m_buf.Peek(1) == L'*') {
                m_buf.Advance();
                m_buf.Advance();
                while (!AtEnd() && !(m_buf.Peek() == L'*' && m_buf.Peek(1) == L'/'))
                    m_buf.Advance();
                m_buf.Advance();
                m_buf.Advance();
            } else {
                return;
            }
        }
    }

    enum class Number { None, Ok, TooLarge };

    // A run of digits; the whole run is read even when it is too large.
    Number ReadNumber(int& value, int max = layout::kMaxNumber)
    {
        // `value` is written only for Ok, so a caller can preset a default and keep it when no
        // digits are there. Signs are not accepted.
        if (!IsDigit(m_buf.Peek()))
            return Number::None;
        long long v = 0;
        bool tooLarge = false;
        while (IsDigit(m_buf.Peek())) {
            // Adding stops once the limit is passed, so a long run of digits cannot overflow. With
            // INT_MAX as the limit, "99999999999" passes it at the tenth digit and the eleventh is
            // merely consumed.
            if (!tooLarge) {
                v = v * 10 + (m_buf.Peek() - L'0');
                tooLarge = v > max;
            }
            m_buf.Advance();
        }
        if (tooLarge)
            return Number::TooLarge;
        value = static_cast<int>(v);
        return Number::Ok;
    }

    bool ReadWord(wxString& word)
    {
        // A word cannot start with a digit, though digits may follow. On false nothing is consumed
        // and `word` keeps its content.
        if (!IsLetter(m_buf.Peek()) && m_buf.Peek() != L'_')
            return false;
        word.clear();
        while (IsWordChar(m_buf.Peek())) {
            word += m_buf.Peek();
            m_buf.Advance();
        }
        return true;
    }

    // At a "'": the text up to the closing one, a backslash taking the next
    // character literally. False when the text does not end.
    bool ReadQuoted(wxString& text)
    {
        // The caller has already seen the opening quote, so it is skipped unchecked.
        text.clear();
        m_buf.Advance();
        for (;;) {
            wchar_t c = m_buf.Peek();
            if (c == L'\0')
                return false;
            m_buf.Advance();
            if (c == L'\'')
                return true;
            // 'it\'s' reads as it's. There are no control escapes: \n gives the letter n.
            if (c == L'\\') {
                c = m_buf.Peek();
                if (c == L'\0')
                    return false;
                m_buf.Advance();
            }
            text += c;
        }
    }

    static wxGbFlags Zero() { return wxGbFlags{}; }

    // Border, alignment, proportion and label, each optional.
    bool ParseFlags(wxGbFlags& flags, wxString& label)
    {
        // The four parts come in a fixed order, and the caller fills `flags` with defaults first,
        // so a part left out keeps its default. Starting from kBuilderDefaults, ".3lr+,1:name"
        // gives border 3, bits 0x10 | 0x20 = 0x30, then 0x30 | 0x2000 = 0x2030 with the alignment,
        // proportion 1 and the label "name".
        SkipSpace();
        if (m_buf.Peek() == L'.') {
            m_buf.Advance();
            // The width used when the letters follow the dot directly: ".a" means 5 on all four
            // sides.
            int border = 5;
            if (ReadNumber(border) == Number::TooLarge) {
                Error("Missing border flags!");
                return false;
            }
            int bits = 0;
            bool any = false;
            for (;; m_buf.Advance()) {
                const wchar_t c = m_buf.Peek();
                if (c == L'a')
                    bits = layout::kAllBorders;
                else if (c == L'l')
                    bits |= layout::kLeft;
                else if (c == L'r')
                    bits |= layout::kRight;
                else if (c == L't')
                    bits |= layout::kTop;
                else if (c == L'b')
                    bits |= layout::kBottom;
                else
                    break;
                any = true;
            }
            // A width without a side is refused, so ".5" alone is an error.
            if (!any) {
                Error("Missing border flags!");
                return false;
            }
            // Replaces the side bits and keeps the alignment that `flags` came with.
            flags.flags = (flags.flags & ~layout::kAllBorders) | bits;
            flags.border = border;
        }
        SkipSpace();
        // Needed beside `alignment` because '^' and '<' choose the value 0, which could not be
        // told from having read no sign at all.
        bool aligned = false;
        int alignment = 0;
        for (;; m_buf.Advance()) {
            const wchar_t c = m_buf.Peek();
            const wchar_t next = m_buf.Peek(1);
            // A sign replaces the one before it, so the last one counts: "->" leaves kAlignRight.
            if (c == L'+')
                alignment = layout::kExpand;
            else if (c == L'-')
                alignment = layout::kCentreHorizontal;
            else if (c == L'/' && next != L'*')  // "/*" opens a comment
                alignment = layout::kCentreVertical;
            else if (c == L'>')
                alignment = layout::kAlignRight;
            else if (c == L'_')
                alignment = layout::kAlignBottom;
            else if ((c == L'<' && !IsLetter(next)) || c == L'^')  // "<spc>" and the lines are items
                alignment = 0;
            else if (c == L'|')
                alignment = layout::kAlignCentre;
            else
                break;
            aligned = true;
        }
        // Only the border sides survive; the default alignment goes. With 0xF1 from the builder's
        // defaults, '^' leaves 0xF0.
        if (aligned)
            flags.flags = (flags.flags & layout::kAllBorders) | alignment;
        SkipSpace();
        if (m_buf.Peek() == L',') {
            m_buf.Advance();
            // No blanks are skipped here, so the digits must follow the comma directly. The same
            // holds for a label after its colon.
            if (ReadNumber(flags.proportion) != Number::Ok) {
                Error("Missing proportion number!");
                return false;
            }
        }
        SkipSpace();
        if (m_buf.Peek() == L':') {
            m_buf.Advance();
            if (!ReadWord(label)) {
                Error("Missing label at end of item");
                return false;
            }
        }
        return true;
    }

    // "%w", "%s" or "%" and flags.
    bool ParseDefaults(wxGbSizerItem& sizer)
    {
        // Affects items that come later in this sizer, since an item copies the defaults when it
        // is constructed. Earlier siblings keep what they got.
        m_buf.Advance();
        wxString ignored;
        const wchar_t which = m_buf.Peek();
        if (which == L'w' || which == L's') {
            m_buf.Advance();
            wxGbFlags& set = which == L'w' ? sizer.windowDefaults : sizer.sizerDefaults;
            // "%w" and "%s" start from the current set, so parts not named stay as they were.
            // Working on a copy leaves the set untouched when parsing fails.
            wxGbFlags flags = set;
            if (!ParseFlags(flags, ignored))
                return false;
            set = flags;
            return true;
        }
        // A plain "%" starts from zero instead: "%.3a" gives both sets border 3 on all sides and
        // clears the proportion and alignment they had.
        wxGbFlags flags = Zero();
        if (!ParseFlags(flags, ignored))
            return false;
        sizer.windowDefaults = flags;
        sizer.sizerDefaults = flags;
        return true;
    }

    // Inside "(...)" of G and F, up to and with the ")".
    bool ParseGridSize(wxGbSizerItem& sizer, bool flex)
    {
        SkipSpace();
        // A count that is left out stays 0, the item's initial value. "(2,3)", "(2)" and "(,3)"
        // are all accepted.
        const Number rows = ReadNumber(sizer.rows);
        SkipSpace();
        Number columns = Number::None;
        if (m_buf.Peek() == L',') {
            m_buf.Advance();
            SkipSpace();
            columns = ReadNumber(sizer.columns);
        }
        if (rows == Number::TooLarge || columns == Number::TooLarge)
            return false;
        if (rows == Number::None && columns == Number::None)
            return false;
        // One zero count is worked out from the children later, but two leave nothing to work
        // from. GridFits relies on this check, as it divides by the count that is not zero.
        if (sizer.rows == 0 && sizer.columns == 0)
            return false;
        // Growables are read for F only, as in "(2,3 r1:1 c0,2)": row 1 with proportion 1 and
        // column 0 with proportion 2. In a G the 'r' or 'c' fails the test for ")" below.
        for (SkipSpace(); flex && (m_buf.Peek() == L'r' || m_buf.Peek() == L'c'); SkipSpace()) {
            wxGbGrowable growable;
            growable.isColumn = m_buf.Peek() == L'c';
            m_buf.Advance();
            SkipSpace();
            if (ReadNumber(growable.index) != Number::Ok)
                return false;
            SkipSpace();
            if (m_buf.Peek() != L',' && m_buf.Peek() != L':')
                return false;
            m_buf.Advance();
            SkipSpace();
            if (ReadNumber(growable.proportion) != Number::Ok)
                return false;
            sizer.growables.push_back(growable);
        }
        if (m_buf.Peek() != L')')
            return false;
        m_buf.Advance();
        return true;
    }

    // The toolkit asserts on a grid holding more items than rows x columns,
    // and on growables outside the grid or given twice: those are refused.
    static bool GridFits(const wxGbSizerItem& sizer)
    {
        const long long count = static_cast<long long>(sizer.children.size());
        // Widened to long long so that the product of the two counts cannot overflow an int.
        const long long rows = sizer.rows, columns = sizer.columns;
        if (rows != 0 && columns != 0 && count > rows * columns)
            return false;
        // A zero count is the number of children divided by the other count, rounded up: 7
        // children in 3 columns make (7 + 2) / 3 = 3 rows, so row indexes 0 to 2 are valid.
        const long long usedRows = rows != 0 ? rows : (count + columns - 1) / columns;
        const long long usedColumns = columns != 0 ? columns : (count + rows - 1) / rows;
        for (std::size_t i = 0; i < sizer.growables.size(); ++i) {
            const wxGbGrowable& g = sizer.growables[i];
            if (g.index >= (g.isColumn ? usedColumns : usedRows))
                return false;
            for (std::size_t j = 0; j < i; ++j)
                if (sizer.growables[j].isColumn == g.isColumn && sizer.growables[j].index == g.index)
                    return false;
        }
        return true;
    }

    // `ownFlags`: whether flags after the closing brace belong to the sizer;
    // after a panel's sizer they are the panel's.
    std::unique_ptr<wxGbSizerItem> ParseSizer(wxGbBaseItem* parent, bool ownFlags = true)
    {
        // Bounds the recursion, so a deeply nested text ends in an error rather than an exhausted
        // stack. Sizers inside panels and notebook pages pass through here as well and count
        // towards the limit.
        if (m_depth >= layout::kMaxSizerDepth) {
            Error("Unable to parse sizer item");
            return nullptr;
        }
        ++m_depth;
        // The work sits in its own method so that none of its early returns can skip the decrement
        // below.
        auto sizer = ParseSizerAtDepth(parent, ownFlags);
        --m_depth;
        return sizer;
    }

    std::unique_ptr<wxGbSizerItem> ParseSizerAtDepth(wxGbBaseItem* parent, bool ownFlags)
    {
        // Children keep a raw pointer to this item as their parent. It is allocated on the heap
        // from the start, so the pointers stay valid when ownership moves to the caller.
        auto sizer = std::make_unique<wxGbSizerItem>(parent);
        const wchar_t letter = Upper(m_buf.Peek());
        if (letter == L'H' || letter == L'V') {
            m_buf.Advance();
            sizer->type = letter == L'H' ? wxGbSizerItem::HBOX : wxGbSizerItem::VBOX;
            // A title has to follow the letter without a blank; it turns the plain box into a
            // static box, so "H'Name'{...}" becomes an HSTATICBOX.
            if (m_buf.Peek() == L'\'') {
                if (!ReadQuoted(sizer->text)) {
                    Error("Error parsing label of static box sizer");
                    return nullptr;
                }
                sizer->type = letter == L'H' ? wxGbSizerItem::HSTATICBOX : wxGbSizerItem::VSTATICBOX;
            }
        } else if (letter == L'G' || letter == L'F') {
            m_buf.Advance();
            sizer->type = letter == L'G' ? wxGbSizerItem::GRID : wxGbSizerItem::FLEXGRID;
            SkipSpace();
            if (m_buf.Peek() != L'(') {
                Error("Expected begin sizer element '('");
                return nullptr;
            }
            m_buf.Advance();
            if (!ParseGridSize(*sizer, letter == L'F')) {
                Error("Invalid or missing row / columns size for wx(flex)GridSizer");
                return nullptr;
            }
        } else {
            // A letter here is a misspelt sizer type and gets its own message. Other characters
            // are left to the caller's message.
            if (IsLetter(m_buf.Peek()))
                Error("Unknown type of sizer found!");
            return nullptr;
        }
        SkipSpace();
        if (m_buf.Peek() != L'{') {
            Error("Expected begin sizer element '{'");
            return nullptr;
        }
        m_buf.Advance();
        if (!ParseContents(*sizer)) {
            Error("Error parsing sizer contents");
            return nullptr;
        }
        // Can be tested only now, since it depends on how many children the braces held.
        if ((sizer->type == wxGbSizerItem::GRID || sizer->type == wxGbSizerItem::FLEXGRID) && !GridFits(*sizer)) {
            Error("Invalid or missing row / columns size for wx(flex)GridSizer");
            return nullptr;
        }
        // Taken after the contents, so a "%s" between the braces also changes the default
        // placement of this sizer itself, not just that of its nested sizers.
        sizer->flags = sizer->sizerDefaults;
        if (ownFlags && !ParseFlags(sizer->flags, sizer->label))
            return nullptr;
        return sizer;
    }

    // A first filter on the leading characters of the forms tried by ParseWindowItem. A new form
    // needs its leading character here, or ParseContents will not pass it on.
    static bool StartsWindowItem(wchar_t c, wchar_t next)
    {
        return c == L'$' || c == L'\'' || c == L'#' || c == L'[' || c == L'(' || c == L'<' ||
               (c == L'T' && next == L'{');
    }

    // Between the braces, up to and with the closing "}".
    bool ParseContents(wxGbSizerItem& sizer)
    {
        for (;;) {
            SkipSpace();
            const wchar_t c = m_buf.Peek();
            if (c == L'\0') {
                Error("Reached premature EOF (no sizer end found)");
                return false;
            }
            if (c == L'}') {
                m_buf.Advance();
                return true;
            }
            if (c == L'%') {
                if (!ParseDefaults(sizer)) {
                    wxLogError("Error parsing default flags!");
                    return false;
                }
            } else if (StartsWindowItem(c, m_buf.Peek(1))) {
                auto item = ParseWindowItem(sizer);
                if (!item) {
                    Error("Unable to parse window item");
                    return false;
                }
                sizer.children.push_back(std::move(item));
            } else if (IsLetter(c)) {
                auto child = ParseSizer(&sizer);
                if (!child) {
                    Error("Unable to parse sizer item");
                    return false;
                }
                sizer.children.push_back(std::move(child));
            } else {
                Error(wxString::Format("Unknown item '%c' to parse", c));
                return false;
            }
        }
    }

    using Form = Match (Parser::*)(wxGbWindowItem&);

    std::unique_ptr<wxGbWindowItem> ParseWindowItem(wxGbSizerItem& sizer)
    {
        // Several forms share a first character: button, check box and text control start with
        // "[", line and spacer with "<". A form must therefore answer No, not Failed, to text that
        // a later one could take.
        static const Form forms[] = {
            &Parser::ParseSubstitute, &Parser::ParseStaticText, &Parser::ParsePanel,
            &Parser::ParseButton,     &Parser::ParseRadioButton, &Parser::ParseCheckBox,
            &Parser::ParseTextCtrl,   &Parser::ParseLine,        &Parser::ParseSpacer,
            &Parser::ParseNotebook,
        };
        for (const Form form : forms) {
            // A fresh item for each form, so that fields filled by a form that then answered No do
            // not leak into the next attempt.
            auto item = std::make_unique<wxGbWindowItem>(&sizer);
            item->flags = item->windowDefaults;
            MarkGuard mark(m_buf);
            const Match match = (this->*form)(*item);
            if (match == Match::Failed)
                return nullptr;
            // Leaving this pass destroys the guard, which puts the position back to the start of
            // the item for the next form.
            if (match == Match::No)
                continue;
            mark.Commit();
            item->flags = item->windowDefaults;
            if (!ParseFlags(item->flags, item->label))
                return nullptr;
            return item;
        }
        return nullptr;
    }

    Match ParseSubstitute(wxGbWindowItem& item)
    {
        if (m_buf.Peek() != L'$')
            return Match::No;
        m_buf.Advance();
        if (IsDigit(m_buf.Peek())) {
            // Reads up to INT_MAX instead of the usual limit, because the number is matched
            // against window ids. "$0" parses, but Verify rejects it as having no number.
            if (ReadNumber(item.substitute, INT_MAX) != Number::Ok) {
                Error("Error while parsing substitute number");
                return Match::Failed;
            }
        } else if (ReadWord(item.label)) {
            // "$ab" gets the number 97 + 98 = 195, the same sum a stub labelled "ab" has as its
            // id. A later ":other" replaces the label but leaves this number.
            item.substitute = layout::LabelNumber(item.label);
        } else {
            Error("Error while parsing substitute number");
            return Match::Failed;
        }
        item.kind = wxGbWindowItem::SUBSTITUTE;
        return Match::Yes;
    }

    Match ParseStaticText(wxGbWindowItem& item)
    {
        if (m_buf.Peek() != L'\'')
            return Match::No;
        if (!ReadQuoted(item.text)) {
            Error("Error while parsing static text label");
            return Match::Failed;
        }
        item.kind = wxGbWindowItem::STATICTEXT;
        return Match::Yes;
    }

    Match ParsePanel(wxGbWindowItem& item)
    {
        if (m_buf.Peek() != L'#')
            return Match::No;
        m_buf.Advance();
        if (m_buf.Peek() == L'\'' && !ReadQuoted(item.text)) {
            Error("Error while parsing text");
            return Match::Failed;
        }
        if (!ParseFlags(item.flags, item.label))
            return Match::Failed;
        SkipSpace();
        // The sizer is optional; without "=" panelSizer stays null. With it, the panel is the
        // parent, so the inner sizer inherits the panel's defaults.
        if (m_buf.Peek() == L'=') {
            m_buf.Advance();
            SkipSpace();
            item.panelSizer = ParseSizer(&item, false);
            if (!item.panelSizer) {
                Error("Unable to parse and assign sizer item");
                return Match::Failed;
            }
        }
        item.kind = wxGbWindowItem::PANEL;
        return Match::Yes;
    }

    // [_ID_[:]['text']] or ['text']; without the closing "]" it is another form.
    Match ParseButton(wxGbWindowItem& item)
    {
        if (m_buf.Peek() != L'[')
            return Match::No;
        m_buf.Advance();
        SkipSpace();
        if (m_buf.Peek() == L'_') {
            m_buf.Advance();
            wxString name;
            // ReadWord would not do here: it accepts '_' and would swallow the end marker.
            // "[_OK_:'Close']" reads the name "OK", giving windowId 5100 and the text "Close".
            while (IsLetter(m_buf.Peek()) || IsDigit(m_buf.Peek())) {
                name += m_buf.Peek();
                m_buf.Advance();
            }
            if (m_buf.Peek() != L'_') {
                Error("Premature end for button auto ID (missing end marker)");
                return Match::Failed;
            }
            m_buf.Advance();
            item.windowId = layout::StockButtonId(name);
            if (item.windowId == 0) {
                Error("Unknown auto ID for button!");
                return Match::Failed;
            }
            SkipSpace();
            if (m_buf.Peek() == L':') {
                m_buf.Advance();
                SkipSpace();
            }
            if (m_buf.Peek() == L'\'' && !ReadQuoted(item.text)) {
                Error("Error while parsing button text");
                return Match::Failed;
            }
        } else if (m_buf.Peek() == L'\'') {
            if (!ReadQuoted(item.text)) {
                Error("Error while parsing button text");
                return Match::Failed;
            }
        } else {
            // Check boxes and text controls end up here, as "[ ]" and "[-" show neither an id nor
            // a quote, and are left to their own forms.
            return Match::No;
        }
        SkipSpace();
        if (m_buf.Peek() != L']')
            return Match::No;
        m_buf.Advance();
        item.kind = wxGbWindowItem::BUTTON;
        return Match::Yes;
    }

    // The optional text right after a check box or radio button.
    Match ParseToggleText(wxGbWindowItem& item, int kind)
    {
        // The quote must follow the closing bracket directly. With a blank between, as in "[x]
        // 'a'", the text becomes a separate static text item.
        if (m_buf.Peek() == L'\'' && !ReadQuoted(item.text)) {
            Error("Error while parsing checkbox text");
            return Match::Failed;
        }
        item.kind = kind;
        return Match::Yes;
    }

    Match ParseRadioButton(wxGbWindowItem& item)
    {
        // Looks ahead three characters and consumes nothing until all of them fit. Near the end of
        // the text Peek gives character 0, which matches none of them.
        const wchar_t mark = m_buf.Peek(1);
        if (m_buf.Peek() != L'(' || (mark != L' ' && mark != L'*' && mark != L'.') || m_buf.Peek(2) != L')')
            return Match::No;
        for (int i = 0; i < 3; ++i)
            m_buf.Advance();
        item.value = mark != L' ';
        return ParseToggleText(item, wxGbWindowItem::RADIOBUTTON);
    }

    Match ParseCheckBox(wxGbWindowItem& item)
    {
        const wchar_t mark = m_buf.Peek(1);
        // Exactly one character may stand between the brackets: "[ ]" is clear, "[x]" and "[X]"
        // are set.
        if (m_buf.Peek() != L'[' || (mark != L' ' && mark != L'X' && mark != L'x') || m_buf.Peek(2) != L']')
            return Match::No;
        for (int i = 0; i < 3; ++i)
            m_buf.Advance();
        item.value = mark != L' ';
        return ParseToggleText(item, wxGbWindowItem::CHECKBOX);
    }

    Match ParseTextCtrl(wxGbWindowItem& item)
    {
        const wchar_t run = m_buf.Peek(1);
        if (m_buf.Peek() != L'[' || (run != L'-' && run != L'='))
            return Match::No;
        m_buf.Advance();
        // The opening and closing runs may differ in length; only their character has to agree.
        while (m_buf.Peek() == run)
            m_buf.Advance();
        item.multiLine = run == L'=';
        bool first = true;
        for (SkipSpace(); m_buf.Peek() == L'\''; SkipSpace()) {
            wxString part;
            if (!ReadQuoted(part)) {
                Error("Error while parsing text");
                return Match::Failed;
            }
            // Pieces are joined by a line break in a multi-line control and directly in a
            // single-line one: 'a' 'b' gives two lines or "ab". A flag is used because the first
            // piece may be empty and still needs its break.
            if (!first && item.multiLine)
                item.text += L'\n';
            item.text += part;
            first = false;
        }
        if (m_buf.Peek() != run) {
            Error("End of text ctrl element expected");
            return Match::Failed;
        }
        while (m_buf.Peek() == run)
            m_buf.Advance();
        if (m_buf.Peek() != L']') {
            Error("End of text ctrl element expected");
            return Match::Failed;
        }
        m_buf.Advance();
        item.kind = wxGbWindowItem::TEXTCTRL;
        return Match::Yes;
    }

    Match ParseLine(wxGbWindowItem& item)
    {
        if (m_buf.Peek() != L'<')
            return Match::No;
        m_buf.Advance();
        wxString word;
        // Case matters, and a different word gives No so that ParseSpacer can look at the same
        // "<".
        if (!ReadWord(word) || (word != "hdiv" && word != "vdiv") || m_buf.Peek() != L'>')
            return Match::No;
        m_buf.Advance();
        item.kind = word == "hdiv" ? wxGbWindowItem::HLINE : wxGbWindowItem::VLINE;
        return Match::Yes;
    }

    Match ParseSpacer(wxGbWindowItem& item)
    {
        if (m_buf.Peek() != L'<')
            return Match::No;
        m_buf.Advance();
        wxString word;
        if (!ReadWord(word) || word != "spc" || (m_buf.Peek() != L'>' && m_buf.Peek() != L':'))
            return Match::No;
        if (m_buf.Peek() == L':') {
            m_buf.Advance();
            bool ok = ReadNumber(item.spacerWidth) == Number::Ok;
            // One value serves for both directions: "<spc:8>" is 8 by 8, "<spc:8,3>" is 8 wide and
            // 3 high, and a plain "<spc>" keeps the item's 5 by 5.
            item.spacerHeight = item.spacerWidth;
            if (ok && m_buf.Peek() == L',') {
                m_buf.Advance();
                ok = ReadNumber(item.spacerHeight) == Number::Ok;
            }
            if (!ok || m_buf.Peek() != L'>') {
                Error("Error parsing spacer width / height values!");
                return Match::Failed;
            }
        }
        // On both paths the current character is the closing ">" here.
        m_buf.Advance();
        item.kind = wxGbWindowItem::SPACER;
        return Match::Yes;
    }

    Match ParseNotebook(wxGbWindowItem& item)
    {
        if (m_buf.Peek() != L'T' || m_buf.Peek(1) != L'{')
            return Match::No;
        m_buf.Advance();
        m_buf.Advance();
        for (;;) {
            SkipSpace();
            const wchar_t c = m_buf.Peek();
            if (c == L'\0') {
                Error("Reached premature EOF (no sizer end found)");
                return Match::Failed;
            }
            if (c == L'}') {
                m_buf.Advance();
                // Reached at once for "T{}", which is accepted as a notebook without pages.
                break;
            }
            if (c != L'#') {
                Error("Only panel items allowed in a wxNotebook item");
                return Match::Failed;
            }
            auto page = std::make_unique<wxGbWindowItem>(&item);
            page->flags = page->windowDefaults;
            // Nests above the mark held by ParseWindowItem. Committing it moves only that outer
            // mark's working position forward, so a later bad page still rolls back the whole
            // notebook.
            MarkGuard mark(m_buf);
            if (ParsePanel(*page) != Match::Yes) {
                Error("Error while parsing tabsheet item");
                return Match::Failed;
            }
            mark.Commit();
            item.pages.push_back(std::move(page));
        }
        item.kind = wxGbWindowItem::NOTEBOOK;
        return Match::Yes;
    }

    wxGbParseBuffer m_buf;
    // Number of ParseSizer calls now active; it is raised and lowered only there.
    int m_depth = 0;
};

}  // namespace

std::unique_ptr<wxGbSizerItem> layout::ParseLayout(const wxString& text)
{
    // The parser lives only for this call, so no position or depth carries over to the next text.
    // The tree holds its own strings and does not refer back to the buffer.
    return Parser(text).ParseTop();
}

int layout::StockButtonId(const wxString& name)
{
    // The comparison ignores case, so "ok" and "OK" both give 5100.
    for (const StockName& stock : kStockNames)
        if (name.IsSameAs(stock.name, false))
            return stock.id;
    return 0;
}
