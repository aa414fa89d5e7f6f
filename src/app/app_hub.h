#pragma once
// The hub through which the windows reach each other: the program folder and
// a pointer to every window and to every control that another window
// touches. The application object is one; tests build the window set on a
// hub of their own.

#include <string>
#include <vector>

#include "skin/controls/skin_list_ctrl.h"

class wxFileScanner;
class wxMainFrame;
class wxCaptureFrame;
class wxStaticText;
class wxTopLevelWindow;
class wxWebView;
class wxWindow;
class wxSkinButton;
class wxSkinFilledSlider;
class wxSkinImage;
class wxSkinSlider;
class wxSkinVSlider;

// What the player asks of the list and map windows, which sit at its left
// edge and follow it while they are attached.
class AttachedWindow {
public:
    virtual ~AttachedWindow() = default;
    virtual wxTopLevelWindow* GetFrame() = 0;
    virtual bool IsAttached() const = 0;
};

// What the list window shows and the player asks of it.
class ListWindowLink : public AttachedWindow {
public:
    // Refills the rows from the player's folder and scanner.
    virtual void ShowFolder(const std::string& folder) = 0;
};

// The map window: attached like the list, and the one way into its page.
class MapWindowLink : public AttachedWindow {
public:
    // Calls a function of the map page; a page not ready yet gets the
    // latest call of each function once it is.
    virtual void CallPage(const std::string& function, const std::vector<std::string>& args) = 0;
};

// What the other windows ask of the player window. It also opens the rows
// that the recordings list hands it.
class PlayerLink : public wxSkinListOwner {
public:
    virtual wxTopLevelWindow* GetFrame() = 0;
    virtual const std::string& GetFolder() const = 0;
    virtual const wxFileScanner& GetScanner() const = 0;
    virtual void SetFolder(const std::string& folder) = 0;
    virtual void OpenRecording(const std::string& path, const std::string& name) = 0;
    virtual void RememberListOffset() = 0;
    virtual void RememberMapOffset() = 0;
    // The map's view size, then the map-resized and position events posted
    // to the player, in that order.
    virtual void MapResized(int width, int height) = 0;
};

class OrvanaHub {
public:
    virtual ~OrvanaHub() = default;

    // Map, then list, then player to the top of the stack, restacking only;
    // the player ends topmost.
    void RaiseAll();

    // The calls into the list and map windows; each does nothing while its
    // window is missing.
    void HighlightRecording(const std::string& name);
    void ShowListFolder(const std::string& folder);
    void CallMapPage(const std::string& function, const std::vector<std::string>& args);

    // The dock test at the end of a drag of the list or map window: within
    // 10 pixels of the player's left edge (and beside it) the window snaps
    // 6 pixels past that edge and is attached; otherwise it is not.
    bool DockBesidePlayer(wxTopLevelWindow* window);

    std::string programFolder;

    wxMainFrame* playerWindow = nullptr;
    PlayerLink* player = nullptr;  // the player window, as the others see it
    ListWindowLink* listWindow = nullptr;
    MapWindowLink* mapWindow = nullptr;
    wxCaptureFrame* captureWindow = nullptr;
    wxWindow* videoPanel = nullptr;

    // The player window's controls.
    wxSkinImage* imgTitle = nullptr;
    wxSkinImage* imgVolume = nullptr;
    wxSkinImage* imgFilename = nullptr;
    wxSkinImage* imgSize = nullptr;
    wxSkinImage* imgSpeed = nullptr;
    wxSkinButton* btnCapture = nullptr;
    wxSkinButton* btnExpand = nullptr;
    wxSkinButton* btnPlay = nullptr;
    wxSkinButton* btnPause = nullptr;
    wxSkinButton* btnStop = nullptr;
    wxSkinButton* btnNext = nullptr;
    wxSkinButton* btnPrevious = nullptr;
    wxSkinButton* btnListOff = nullptr;
    wxSkinButton* btnListOn = nullptr;
    wxSkinButton* btnMapOff = nullptr;
    wxSkinButton* btnMapOn = nullptr;
    wxSkinButton* btnPlayMode = nullptr;
    wxSkinButton* btnRepeatMode = nullptr;
    wxSkinButton* btnFaster = nullptr;
    wxSkinButton* btnSlower = nullptr;
    wxSkinFilledSlider* slnProgress = nullptr;
    wxSkinFilledSlider* slnVolume = nullptr;
    wxStaticText* txtFilename = nullptr;
    wxStaticText* txtElapsed = nullptr;
    wxStaticText* txtTotal = nullptr;
    wxStaticText* txtVolume = nullptr;
    wxStaticText* txtSpeed = nullptr;

    // The list window's controls.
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

    // The map window's controls.
    wxSkinImage* imgMapTitle = nullptr;
    wxWebView* mapWebView = nullptr;
};
