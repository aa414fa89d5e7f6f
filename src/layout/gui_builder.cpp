/*
 * Turns a layout text into wx sizers and windows below a given top window. Realize drives it:
 * Parse builds the item tree, HandOverStubs puts existing windows into its substitute items, and
 * CreateSizer walks the tree, with AddChild, CreateWindow and CreatePanel calling back into it for
 * nested content. CheckRegistrations then writes the new windows to the addresses callers
 * registered. m_items lists items of the tree in m_top, so the two are replaced together.
 * Registrations have to be made before Realize, which reads ids, sizes and styles from them.
 */
#include "layout/gui_builder.h"

#include <climits>
#include <unordered_set>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "layout/layout_parser.h"

wxGbRegWindowBase::wxGbRegWindowBase(const wxString& label, wxWindow** address, const wxSize& size, long style,
                                     int id)
    : m_label(label), m_size(size), m_style(style), m_id(id), m_address(address)
{
    // The caller's pointer reads null until CheckRegistrations fills it, and stays null if the
    // layout fails or has no such control.
    if (m_address)
        *m_address = nullptr;
}

std::unique_ptr<wxGbRegWindowBase> wxGbRegWindowBase::Clone() const
{
    return std::make_unique<wxGbRegWindowBase>(*this);
}

bool wxGbRegWindowBase::SetWindow(wxWindow* window)
{
    // False tells CheckRegistrations that there was nowhere to store the window, or that none was
    // created for the item.
    if (!m_address || !window)
        return false;
    *m_address = window;
    return true;
}

// The stub's id is the number taken from its label, and HandOverStubs matches it with the number
// of a substitute item. There is no address, since the caller has the window already.
wxGbWindowStub::wxGbWindowStub(const wxString& label, wxWindow* window)
    : wxGbRegWindowBase(label, nullptr, wxDefaultSize, 0, layout::LabelNumber(label)), m_window(window)
{
}

wxGbWindowStub::wxGbWindowStub(int id, wxWindow* window, const wxString& label)
    : wxGbRegWindowBase(label, nullptr, wxDefaultSize, 0, id), m_window(window)
{
}

// Copies as a stub and not as the base: RegisterStub and HandOverStubs recognize stubs among the
// stored clones by dynamic_cast.
std::unique_ptr<wxGbRegWindowBase> wxGbWindowStub::Clone() const
{
    return std::make_unique<wxGbWindowStub>(*this);
}

namespace {

bool AskWithMessageBox(const wxString& caption, const wxString& text)
{
    return wxMessageBox(text, caption, wxYES_NO | wxICON_ERROR) == wxYES;
}

// One question shared by all builders, set up on first use with the message box.
wxGuiBuilder::FatalQuestion& Question()
{
    static wxGuiBuilder::FatalQuestion question = AskWithMessageBox;
    return question;
}

// A window that may not be moved into the layout: a top-level window (a
// registered frame), or the top window itself or one of its ancestors
// (reparenting those below the top window would make a cycle).
bool CannotSubstitute(wxWindow* window, wxWindow* top)
{
    if (!window || window->IsTopLevel())
        return true;
    for (wxWindow* w = top; w; w = w->GetParent())
        if (w == window)
            return true;
    return false;
}

// Adds with the border bits only, then stores the item's full flags: the
// toolkit's debug checks complain about alignment that a sizer of this kind
// ignores (for example horizontal centring in a horizontal box), which a
// layout text may well ask for; the item keeps what the text said.
void SetFlags(wxSizerItem* added, const wxGbFlags& flags)
{
    if (added)
        added->SetFlag(flags.flags);
}

}  // namespace

// Returns the question used so far so that the caller can put it back later. An empty function
// restores the message box.
wxGuiBuilder::FatalQuestion wxGuiBuilder::SetFatalQuestion(FatalQuestion question)
{
    FatalQuestion previous = Question();
    Question() = question ? std::move(question) : FatalQuestion(AskWithMessageBox);
    return previous;
}

wxGuiBuilder::wxGuiBuilder(const wxString& layout) : m_layout(layout) {}

wxGuiBuilder::~wxGuiBuilder() = default;

bool wxGuiBuilder::Parse(wxWindow* top, int id, bool reparse)
{
    if (!top) {
        wxLogError("Please assign a topwindow");
        return false;
    }
    // Set even when the tree is kept, so numbering restarts from the id of the latest call.
    m_idCounter = id;
    if (m_top && !reparse)
        return true;
    // Emptied before the tree it points into is replaced. If the text does not parse, both stay
    // empty and a later call tries again even without `reparse`.
    m_items.clear();
    m_top = layout::ParseLayout(m_layout);
    if (!m_top)
        return false;
    m_top->Collect(m_items);
    return true;
}

bool wxGuiBuilder::HasLabel(const wxString& label) const
{
    for (const wxGbBaseItem* item : m_items)
        if (item->label == label)
            return true;
    return false;
}

// Stores a copy, so the caller's object may be a temporary. Stubs are told apart by number, which
// must be at least 1 and not taken by another stub; other registrations need a label that no
// earlier registration has.
bool wxGuiBuilder::RegisterStub(const wxGbRegWindowBase& registration)
{
    if (dynamic_cast<const wxGbWindowStub*>(&registration)) {
        if (registration.GetId() < 1) {
            wxLogError("Illegal stub ID!");
            return false;
        }
        for (const auto& other : m_registrations) {
            if (dynamic_cast<const wxGbWindowStub*>(other.get()) && other->GetId() == registration.GetId()) {
                wxLogError("Stub window ID already registered!");
                return false;
            }
        }
    } else {
        if (registration.GetLabel().empty()) {
            wxLogError("Label is missing, no registering possible!");
            return false;
        }
        if (FindRegistration(registration.GetLabel())) {
            wxLogError("Label '%s' already registered!", registration.GetLabel());
            return false;
        }
    }
    m_registrations.push_back(registration.Clone());
    return true;
}

const wxGbRegWindowBase* wxGuiBuilder::FindRegistration(const wxString& label) const
{
    // Many items may have no label, and neither may stubs made from a number. Without this check
    // the two would match each other.
    if (label.empty())
        return nullptr;
    for (const auto& registration : m_registrations)
        if (registration->GetLabel() == label)
            return registration.get();
    return nullptr;
}

void wxGuiBuilder::HandOverStubs(wxWindow* top)
{
    // One window goes to one place: a window handed to two substitutes
    // would be added to two sizers.
    std::unordered_set<wxWindow*> handed;
    // Runs in the order of registration: the first stub to offer a window places it, in the first
    // substitute item with its number.
    for (const auto& registration : m_registrations) {
        const auto* stub = dynamic_cast<const wxGbWindowStub*>(registration.get());
        if (!stub || CannotSubstitute(stub->GetWindow(), top) || handed.count(stub->GetWindow()))
            continue;
        for (wxGbBaseItem* item : m_items) {
            auto* window = dynamic_cast<wxGbWindowItem*>(item);
            if (window && window->kind == wxGbWindowItem::SUBSTITUTE && window->substitute == stub->GetId()) {
                window->window = stub->GetWindow();
                handed.insert(stub->GetWindow());
                break;
            }
        }
    }
}

bool wxGuiBuilder::Realize(wxWindow* top, int id, bool reparse)
{
    // Cleared first, so that a failed run does not leave the sizer of an earlier one behind.
    m_topSizer = nullptr;
    if (!Parse(top, id, reparse))
        return false;
    // Must come before CreateSizer, because AddChild treats a substitute without a window as a
    // failure.
    HandOverStubs(top);
    if (!layout::VerifyItems(m_items)) {
        wxLogError("Verification error(s) encountered");
        return false;
    }
    m_incomplete = false;
    m_topSizer = CreateSizer(*m_top, top);
    if (!m_topSizer) {
        wxLogError("Error realizing sizer structure");
        // The tree is dropped, so the next Realize parses the text afresh even when it is called
        // without `reparse`.
        m_items.clear();
        m_top.reset();
        return false;
    }
    // Missing parts are logged but do not fail the call: the caller gets a usable sizer holding
    // what could be created.
    if (m_incomplete)
        wxLogError("Not all elements have been created succesfully");
    CheckRegistrations();
    return true;
}

wxSizer* wxGuiBuilder::CreateSizer(wxGbSizerItem& item, wxWindow* parent)
{
    // The grid constructor of (columns) leaves the rows to be computed.
    const bool rowsAndColumns = item.rows != 0 || item.columns <= 0;
    wxSizer* sizer = nullptr;
    // In the grid cases, 0 rows and 3 columns use the constructor that takes columns alone, while
    // 2 rows and 3 columns pass both numbers.
    switch (item.type) {
        case wxGbSizerItem::HBOX: sizer = new wxBoxSizer(wxHORIZONTAL); break;
        case wxGbSizerItem::VBOX: sizer = new wxBoxSizer(wxVERTICAL); break;
        case wxGbSizerItem::HSTATICBOX: sizer = new wxStaticBoxSizer(wxHORIZONTAL, parent, item.text); break;
        case wxGbSizerItem::VSTATICBOX: sizer = new wxStaticBoxSizer(wxVERTICAL, parent, item.text); break;
        case wxGbSizerItem::GRID:
            sizer = rowsAndColumns ? new wxGridSizer(item.rows, item.columns, 0, 0)
                                   : new wxGridSizer(item.columns, 0, 0);
            break;
        case wxGbSizerItem::FLEXGRID:
            sizer = rowsAndColumns ? new wxFlexGridSizer(item.rows, item.columns, 0, 0)
                                   : new wxFlexGridSizer(item.columns, 0, 0);
            break;
        default: return nullptr;
    }
    item.sizer = sizer;
    // A child that fails ends this sizer's list, and the siblings after it are left out. The sizer
    // itself is still returned with the children added so far, so the levels above carry on.
    for (const auto& child : item.children) {
        if (!AddChild(sizer, *child, parent)) {
            m_incomplete = true;
            break;
        }
    }
    if (item.type == wxGbSizerItem::FLEXGRID && (item.rows > 0 || item.columns > 0)) {
        auto* flex = static_cast<wxFlexGridSizer*>(sizer);
        // The parse checked the growables against the grid; with children
        // left out the grid may have shrunk, and the toolkit asserts on
        // growables outside it.
        const int count = static_cast<int>(sizer->GetItemCount());
        // A dimension of 0 is worked out from the children, rounded up: 7 children in 3 columns
        // give (7 + 2) / 3 = 3 rows, so growable rows 0 to 2 are accepted. The condition above
        // ensures that the other dimension, the divisor, is positive.
        const int rows = item.rows != 0 ? item.rows : (count + item.columns - 1) / item.columns;
        const int columns = item.columns != 0 ? item.columns : (count + item.rows - 1) / item.rows;
        for (const wxGbGrowable& growable : item.growables) {
            if (growable.isColumn && growable.index < columns)
                flex->AddGrowableCol(growable.index, growable.proportion);
            else if (!growable.isColumn && growable.index < rows)
                flex->AddGrowableRow(growable.index, growable.proportion);
        }
    }
    return sizer;
}

// Creates or fetches what one item stands for and adds it to the sizer. False means that nothing
// was added, which makes CreateSizer stop and mark the layout incomplete.
bool wxGuiBuilder::AddChild(wxSizer* sizer, wxGbBaseItem& child, wxWindow* parent)
{
    const wxGbFlags& flags = child.flags;
    const int borders = flags.flags & layout::kAllBorders;
    if (auto* nested = dynamic_cast<wxGbSizerItem*>(&child)) {
        wxSizer* created = CreateSizer(*nested, parent);
        if (!created)
            return false;
        SetFlags(sizer->Add(created, flags.proportion, borders, flags.border), flags);
        return true;
    }
    // Whatever is not a sizer item is taken to be a window item without a check, so a further item
    // class would need its own branch before this cast.
    auto& item = static_cast<wxGbWindowItem&>(child);
    wxWindow* window = nullptr;
    switch (item.kind) {
        case wxGbWindowItem::SPACER:
            SetFlags(sizer->Add(item.spacerWidth, item.spacerHeight, flags.proportion, borders, flags.border), flags);
            return true;
        case wxGbWindowItem::SUBSTITUTE:
            window = item.window;
            // No registered stub supplied a window for this number.
            if (!window)
                return false;
            // A sizer lays out windows of its own parent, and a stub's window may have been
            // created under another one. Nested panels are the usual case: `parent` is then the
            // panel.
            if (window->GetParent() != parent)
                window->Reparent(parent);
            // The toolkit refuses a window that is in another sizer.
            if (wxSizer* containing = window->GetContainingSizer())
                containing->Detach(window);
            break;
        default:
            window = CreateWindow(item, parent);
            if (!window)
                return false;
            break;
    }
    SetFlags(sizer->Add(window, flags.proportion, borders, flags.border), flags);
    return true;
}

// A button's own positive id comes first, then the id registered for the label, then the counter.
// Starting at 100, two plain items get 100 and 101, and a button with id 5 between them does not
// use up a number.
int wxGuiBuilder::NextId(const wxGbWindowItem& item)
{
    if (item.kind == wxGbWindowItem::BUTTON && item.windowId > 0)
        return item.windowId;
    const wxGbRegWindowBase* registration = FindRegistration(item.label);
    if (registration && registration->GetId() != -1)
        return registration->GetId();
    if (m_idCounter == -1)
        return wxID_ANY;  // the toolkit gives a fresh id
    const int id = m_idCounter;
    // At the top of the range the counter stays put, since stepping further would overflow; items
    // after that share the id.
    if (m_idCounter < INT_MAX)
        ++m_idCounter;
    return id;
}

wxWindow* wxGuiBuilder::CreatePanel(wxGbWindowItem& item, wxWindow* parent)
{
    const wxGbRegWindowBase* registration = FindRegistration(item.label);
    const wxSize size = registration ? registration->GetSize() : wxDefaultSize;
    // A registered style of 0 counts as not given and yields the default.
    const long style = registration && registration->GetStyle() ? registration->GetStyle()
                                                                : (wxTAB_TRAVERSAL | wxNO_BORDER);
    // Built in two steps, an empty object and then Create, so that a failure shows in the return
    // value and the object can be deleted.
    auto* panel = new wxPanel;
    if (!panel->Create(parent, NextId(item), wxDefaultPosition, size, style, "panel")) {
        delete panel;
        return nullptr;
    }
    item.window = panel;
    if (item.panelSizer) {
        // The content gets the panel as its parent, not the panel's own parent. If no sizer comes
        // of it, the empty panel is kept and the layout marked incomplete.
        wxSizer* sizer = CreateSizer(*item.panelSizer, panel);
        if (!sizer)
            m_incomplete = true;
        else
            panel->SetSizer(sizer, true);
    }
    return panel;
}

// Each case stores its object in `window` before calling Create, so that one place at the end can
// delete it on failure. Spacers and substitutes do not arrive here, as AddChild deals with them
// itself.
wxWindow* wxGuiBuilder::CreateWindow(wxGbWindowItem& item, wxWindow* parent)
{
    if (item.kind == wxGbWindowItem::PANEL)
        return CreatePanel(item, parent);

    const wxGbRegWindowBase* registration = FindRegistration(item.label);
    const bool line = item.kind == wxGbWindowItem::HLINE || item.kind == wxGbWindowItem::VLINE;
    // Lines take a registered style but not a registered size.
    const wxSize size = registration && !line ? registration->GetSize() : wxDefaultSize;
    const long registered = registration ? registration->GetStyle() : 0;
    const int id = NextId(item);
    const wxPoint pos = wxDefaultPosition;
    wxWindow* window = nullptr;
    bool created = false;

    switch (item.kind) {
        case wxGbWindowItem::NOTEBOOK: {
            auto* notebook = new wxNotebook;
            window = notebook;
            created = notebook->Create(parent, id, pos, size, registered, "notebook");
            for (std::size_t i = 0; created && i < item.pages.size(); ++i) {
                wxGbWindowItem& page = *item.pages[i];
                // A page must be a child of the notebook, so that is passed as the parent. When a
                // page fails, the notebook stays with the pages before it.
                wxWindow* panel = CreatePanel(page, notebook);
                if (!panel) {
                    m_incomplete = true;
                    break;
                }
                // Pages without text are named by position, counted from 1: the second one becomes
                // "Tab 2".
                const wxString caption = page.text.empty() ? wxString::Format("Tab %i", static_cast<int>(i + 1))
                                                           : page.text;
                notebook->AddPage(panel, caption, false);
            }
            break;
        }
        case wxGbWindowItem::BUTTON: {
            auto* button = new wxButton;
            window = button;
            created = button->Create(parent, id, item.text, pos, size, registered, wxDefaultValidator, "button");
            break;
        }
        case wxGbWindowItem::RADIOBUTTON: {
            auto* radio = new wxRadioButton;
            window = radio;
            created = radio->Create(parent, id, item.text, pos, size, registered, wxDefaultValidator, "radioButton");
            if (created)
                radio->SetValue(item.value);
            break;
        }
        case wxGbWindowItem::TEXTCTRL: {
            auto* text = new wxTextCtrl;
            window = text;
            // A registered style replaces the item's multi-line wish altogether, so it has to
            // contain wxTE_MULTILINE itself. The Enter flag is taken out in any case; a style of
            // just that flag ends up as 0, not as the default.
            const long style = registered ? (registered & ~wxTE_PROCESS_ENTER) : (item.multiLine ? wxTE_MULTILINE : 0);
            created = text->Create(parent, id, item.text, pos, size, style, wxDefaultValidator, "text");
            break;
        }
        case wxGbWindowItem::CHECKBOX: {
            auto* check = new wxCheckBox;
            window = check;
            created = check->Create(parent, id, item.text, pos, size, registered, wxDefaultValidator, "check");
            if (created)
                check->SetValue(item.value);
            break;
        }
        case wxGbWindowItem::HLINE:
        case wxGbWindowItem::VLINE: {
            auto* staticLine = new wxStaticLine;
            window = staticLine;
            const long style = registered ? registered
                                          : (item.kind == wxGbWindowItem::HLINE ? long{wxLI_HORIZONTAL} : long{wxLI_VERTICAL});
            created = staticLine->Create(parent, id, pos, wxDefaultSize, style, "staticText");
            break;
        }
        case wxGbWindowItem::STATICTEXT: {
            auto* label = new wxStaticText;
            window = label;
            created = label->Create(parent, id, item.text, pos, size, registered, "staticText");
            break;
        }
        default: return nullptr;
    }
    if (!created) {
        delete window;
        return nullptr;
    }
    // Kept in the item for CheckRegistrations, which looks the window up by label once the whole
    // tree is built.
    item.window = window;
    return window;
}

// Gives the created windows to the registered addresses. Complaints are collected first, so the
// user is asked once for all of them.
void wxGuiBuilder::CheckRegistrations()
{
    wxArrayString lines;
    for (const auto& registration : m_registrations) {
        const wxString& label = registration->GetLabel();
        if (label.empty())
            continue;  // a stub made from a number only
        wxGbWindowItem* found = nullptr;
        // The first window item with the label wins. Its window is null if an earlier failure kept
        // it from being created, and SetWindow then reports that.
        for (wxGbBaseItem* item : m_items) {
            auto* window = dynamic_cast<wxGbWindowItem*>(item);
            if (window && window->label == label) {
                found = window;
                break;
            }
        }
        if (!found)
            lines.Add("Registered label '" + label + "' did not reference any control!");
        else if (!registration->SetWindow(found->window))
            lines.Add("Unable to set pointer reference for label '" + label + "'");
    }
    if (lines.empty())
        return;
    // The null escape character switches wxJoin's escaping off, so the lines are joined unchanged.
    const wxString messages = wxJoin(lines, wxUniChar('\n'), wxUniChar('\0'));
    // Yes ends the program, as wxLogFatalError aborts; No carries on with the pointers concerned
    // left unset. The text goes through "%s" because a label may contain percent signs.
    if (Question()("Fatal errors!", "Would you like to abort the application?\n\n" + messages))
        wxLogFatalError("%s", messages);
}
