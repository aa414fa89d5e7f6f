#pragma once
// wxGuiBuilder: lays out a top window from a layout string. The string is
// parsed into an item tree (layout_parser.h, no display needed); realizing
// the tree creates the sizers and windows, places the existing windows that
// registered stubs hand over, and reports registrations that found nothing.

#include <functional>
#include <memory>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "layout/layout_items.h"

class wxWindow;
class wxSizer;

// A registration under a label: the size, style and id a created window of
// that label gets, and where to store the window once the layout is built.
class wxGbRegWindowBase {
public:
    // `address` (may be null) is cleared here and filled by Realize.
    wxGbRegWindowBase(const wxString& label, wxWindow** address = nullptr, const wxSize& size = wxDefaultSize,
                      long style = 0, int id = -1);
    virtual ~wxGbRegWindowBase() = default;

    virtual std::unique_ptr<wxGbRegWindowBase> Clone() const;
    // Takes the window of the item with the label; false when it cannot
    // (no address to fill, or a window of another class).
    virtual bool SetWindow(wxWindow* window);

    const wxString& GetLabel() const { return m_label; }
    const wxSize& GetSize() const { return m_size; }
    long GetStyle() const { return m_style; }
    int GetId() const { return m_id; }

protected:
    wxString m_label;
    wxSize m_size;
    long m_style;
    int m_id;

private:
    wxWindow** m_address;
};

// A registration that wants a window of class T (a dynamic_cast decides).
template <typename T>
class wxGbRegWindow : public wxGbRegWindowBase {
public:
    wxGbRegWindow(const wxString& label, T** address, const wxSize& size = wxDefaultSize, long style = 0,
                  int id = -1)
        : wxGbRegWindowBase(label, nullptr, size, style, id), m_typed(address)
    {
        if (m_typed)
            *m_typed = nullptr;
    }
    std::unique_ptr<wxGbRegWindowBase> Clone() const override { return std::make_unique<wxGbRegWindow>(*this); }
    bool SetWindow(wxWindow* window) override
    {
        T* typed = dynamic_cast<T*>(window);
        if (!m_typed || !typed)
            return false;
        *m_typed = typed;
        return true;
    }

private:
    T** m_typed;
};

// An existing window that a substitute item ("$word" or "$number") places
// instead of creating one. Its id is the substitute number.
class wxGbWindowStub : public wxGbRegWindowBase {
public:
    // The id is the sum of the label's character codes.
    wxGbWindowStub(const wxString& label, wxWindow* window);
    wxGbWindowStub(int id, wxWindow* window, const wxString& label = wxString());

    std::unique_ptr<wxGbRegWindowBase> Clone() const override;
    bool SetWindow(wxWindow*) override { return true; }
    wxWindow* GetWindow() const { return m_window; }

private:
    wxWindow* m_window;
};

class wxGuiBuilder {
public:
    explicit wxGuiBuilder(const wxString& layout);
    ~wxGuiBuilder();
    wxGuiBuilder(const wxGuiBuilder&) = delete;
    wxGuiBuilder& operator=(const wxGuiBuilder&) = delete;

    // Parses the string (or, without `reparse`, keeps an earlier parse).
    // `id`: -1 gives created windows fresh toolkit ids, otherwise the first
    // of a run of ids.
    bool Parse(wxWindow* top, int id = -1, bool reparse = true);
    bool HasLabel(const wxString& label) const;
    bool RegisterStub(const wxGbRegWindowBase& registration);
    // Parses, places the stubs' windows, verifies and creates the sizer tree.
    // On success GetTopSizer gives the tree; the caller owns it.
    bool Realize(wxWindow* top, int id = -1, bool reparse = false);
    wxSizer* GetTopSizer() const { return m_topSizer; }

    // The parse tree (null before a successful parse) and its flat list.
    const wxGbSizerItem* GetTopItem() const { return m_top.get(); }
    const std::vector<wxGbBaseItem*>& GetItems() const { return m_items; }

    // Asked when registrations found no window (caption, text); true ends the
    // application. The default asks with a Yes/No box; tests answer instead.
    using FatalQuestion = std::function<bool(const wxString& caption, const wxString& text)>;
    static FatalQuestion SetFatalQuestion(FatalQuestion question);

private:
    void HandOverStubs(wxWindow* top);
    wxSizer* CreateSizer(wxGbSizerItem& item, wxWindow* parent);
    bool AddChild(wxSizer* sizer, wxGbBaseItem& child, wxWindow* parent);
    wxWindow* CreateWindow(wxGbWindowItem& item, wxWindow* parent);
    wxWindow* CreatePanel(wxGbWindowItem& item, wxWindow* parent);
    int NextId(const wxGbWindowItem& item);
    const wxGbRegWindowBase* FindRegistration(const wxString& label) const;
    void CheckRegistrations();

    wxString m_layout;
    std::unique_ptr<wxGbSizerItem> m_top;
    std::vector<wxGbBaseItem*> m_items;
    std::vector<std::unique_ptr<wxGbRegWindowBase>> m_registrations;
    int m_idCounter = -1;
    bool m_incomplete = false;
    wxSizer* m_topSizer = nullptr;
};
