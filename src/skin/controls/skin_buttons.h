#pragma once
// The clickable skinned controls: push button, check box and radio button.
// Their look comes from the state pictures of the skinned window base; each
// adds its mouse handling, its state and what it draws over the picture.

#include <wx/event.h>

#include "skin/skin_window.h"

class wxSkinButton : public wxSkinWindow {
public:
    wxSkinButton();
    wxSkinButton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                 const wxString& name = "wxSkinButton");
    ~wxSkinButton() override;

    // Unlike the constructor, keeps every "&".
    void SetLabel(const wxString& label) override;

protected:
    wxSize DoGetBestSize() const override;
    void DrawCustom(wxDC& dc) override;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    // What a release over the enabled button does: repaint, emit the click.
    void Click();

    wxDECLARE_DYNAMIC_CLASS(wxSkinButton);
    wxDECLARE_EVENT_TABLE();
};

class wxSkinCheckBox : public wxSkinWindow {
public:
    wxSkinCheckBox();
    wxSkinCheckBox(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                   const wxString& name = "wxSkinCheckBox");
    ~wxSkinCheckBox() override;

    void SetLabel(const wxString& label) override;

    virtual bool GetValue() const;
    // Emits no event.
    virtual void SetValue(bool value);
    virtual bool IsChecked() const;

protected:
    wxSize DoGetBestSize() const override;
    void DrawCustom(wxDC& dc) override;

private:
    void OnLeftDown(wxMouseEvent& event);

    bool m_checked = false;

    wxDECLARE_DYNAMIC_CLASS(wxSkinCheckBox);
    wxDECLARE_EVENT_TABLE();
};

class wxSkinRadiobutton : public wxSkinWindow {
public:
    wxSkinRadiobutton();
    wxSkinRadiobutton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                      const wxString& name = "wxSkinRadiobutton");
    ~wxSkinRadiobutton() override;

    void SetLabel(const wxString& label) override;

    virtual bool GetValue() const;
    // Selecting clears the rest of the group; emits no event.
    virtual void SetValue(bool value);

    // Clears the other radio buttons of this one's group: the run of
    // siblings between windows carrying wxRB_GROUP.
    void DeselectGroup();

protected:
    wxSize DoGetBestSize() const override;
    void DrawCustom(wxDC& dc) override;

private:
    void OnLeftDown(wxMouseEvent& event);

    bool m_selected = false;

    wxDECLARE_DYNAMIC_CLASS(wxSkinRadiobutton);
    wxDECLARE_EVENT_TABLE();
};
