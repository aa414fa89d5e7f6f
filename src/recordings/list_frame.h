#pragma once
// The recordings list window: the current folder's recordings with their
// date and time, an open dialog that starts on the camera's memory card,
// scroll buttons and sliders, docking at the player window's left edge.

#include <string>
#include <unordered_map>
#include <vector>

#include "recordings/list_rules.h"

#include "windows/attached_frame.h"
#include "windows/window_links.h"

class WindowSet;
class wxSkinButton;
class wxSkinImage;
class wxSkinListCtrl;
class wxSkinSlider;
class wxSkinVSlider;

// The list window's controls, made by its Build.
struct ListControls {
    wxSkinButton* btnFileOpen = nullptr;
    wxSkinButton* btnSlnUp = nullptr;
    wxSkinButton* btnSlnDown = nullptr;
    wxSkinButton* btnSlnLeft = nullptr;
    wxSkinButton* btnSlnRight = nullptr;
    wxSkinVSlider* slnFileList = nullptr;
    wxSkinSlider* slnFileListHoriz = nullptr;
    wxSkinImage* imgListTitle = nullptr;
    wxSkinImage* imgListTopbar = nullptr;
    wxSkinListCtrl* listHeader = nullptr;
    wxSkinListCtrl* recordingsList = nullptr;
    wxWindow* listCorner = nullptr;
    // On the tool bar beside the open button: the pointed-at (else the
    // highlighted) recording's figures, and the folder's read while it goes
    // on.
    wxWindow* status = nullptr;
};

class wxListFrame : public wxAttachedFrame, public ListWindowLink {
public:
    wxListFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture = wxImage(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);
    ~wxListFrame() override;

    // Loads the list's skin, creates the window (a child of `parent`) and
    // its controls and registers them.
    static wxListFrame* Build(const std::string& programFolder, wxWindow* parent);
    // From then on the window acts in the set and its rows open in the
    // set's player.
    void JoinWindowSet(WindowSet& set);
    const ListControls& Controls() const { return controls_; }

    // AttachedWindow
    wxTopLevelWindow* GetFrame() override { return this; }

    void ShowFolder(const std::string& folder) override;
    void HighlightRecording(const std::string& name) override;
    void ShowDrives(const drives::FolderDrives& drives) override;
    // The status line's two parts as they are drawn.
    const std::string& StatusFigures() const { return statusFigures_; }
    const std::string& StatusProgress() const { return statusProgress_; }
    // What the status line tells of a row (as the drives last shown have it).
    recordings::RowFigures FiguresOfRow(int row) const;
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

private:
    void StepVertically(bool down);
    void StepHorizontally(bool right);
    int ListHeight() const;
    void UpdateStatus();
    void PaintStatus();
    void OnRowsMotion(wxMouseEvent& event);

    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnVerticalSlider(wxCommandEvent& event);
    void OnStepUp(wxCommandEvent& event);
    void OnStepDown(wxCommandEvent& event);
    void OnHorizontalSlider(wxCommandEvent& event);
    void OnStepLeft(wxCommandEvent& event);
    void OnStepRight(wxCommandEvent& event);

    ListControls controls_;
    // Per row, from the drives last shown; the rows' names to their index.
    std::vector<recordings::RowFigures> rowFigures_;
    std::unordered_map<std::string, int> rowOfName_;
    std::string shownFolder_;
    std::string folderFigures_;
    std::string statusFigures_;
    std::string statusProgress_;
    // The row under the pointer, -1 while it is over none.
    int pointerRow_ = -1;

    wxDECLARE_EVENT_TABLE();
};
