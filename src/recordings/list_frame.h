#pragma once
// The recordings list window: the current folder's recordings with their
// date and time, an open dialog that starts on the camera's memory card,
// scroll buttons and sliders, docking at the player window's left edge.

#include <string>

#include "app/app_hub.h"
#include "skin/frames/skin_frame.h"

class wxListFrame : public wxSkinFrame, public ListWindowLink {
public:
    wxListFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture = wxImage(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);
    ~wxListFrame() override;

    // Loads the list's skin, creates the window and its controls into the
    // hub and registers them; the player window must exist.
    static wxListFrame* Build(OrvanaHub& hub);
    void Bind(OrvanaHub* hub);
    using wxEvtHandler::Bind;

    // AttachedWindow
    wxTopLevelWindow* GetFrame() override { return this; }
    bool IsAttached() const override { return attached_; }
    void SetAttached(bool attached) { attached_ = attached; }
    bool IsPlaced() const { return placed_; }

    void ShowFolder(const std::string& folder) override;
    void Relayout();
    // Opens a recording picked in the file dialog (what the dialog's OK
    // does): the list shows its folder and the player plays it.
    void OpenChosen(const std::string& folder, const std::string& path, const std::string& name);
    // The folder the open dialog starts in.
    static std::string DefaultFolder();

    void ScrollFromSlider();
    void StepUp();
    void StepDown();
    void StepLeft();
    void StepRight();
    void DockTest();

    void OnFrameMoving(wxPoint& pos, wxPoint& dragOffset) override;
    void OnCloseBox() override;
    void OnMinimizeBox() override;
    void OnMaximizeChanged(bool maximized) override;

private:
    void HideToButton();
    void StepVertically(bool down);
    void StepHorizontally(bool right);
    int ListHeight() const;

    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnVerticalSlider(wxCommandEvent& event);
    void OnStepUp(wxCommandEvent& event);
    void OnStepDown(wxCommandEvent& event);
    void OnHorizontalSlider(wxCommandEvent& event);
    void OnStepLeft(wxCommandEvent& event);
    void OnStepRight(wxCommandEvent& event);

    bool placed_ = false;
    OrvanaHub* hub_ = nullptr;
    bool attached_ = true;

    wxDECLARE_EVENT_TABLE();
};
