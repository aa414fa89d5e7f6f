#pragma once
// The map window: the map page in a web view, kept sized to the window,
// placed once beside the player window and docked at its left edge. The
// player moves the car through the page's script functions.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <wx/timer.h>

#include "map/page_call_queue.h"
#include "map/script_builder.h"
#include "platform/platform_gui.h"
#include "windows/attached_frame.h"
#include "windows/window_links.h"

class WindowSet;
class wxSkinButton;
class wxSkinImage;
class wxWebView;

namespace tiles {
class TileService;
}  // namespace tiles

class wxMapFrame : public wxAttachedFrame, public MapWindowLink {
public:
    wxMapFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture = wxImage(),
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);
    ~wxMapFrame() override;

    // Loads the map's skin, creates the window (a child of `parent`) and its
    // title image, builds the page and registers them. The web view comes
    // later (MakePageView): its engine's start would hold up the video's.
    static wxMapFrame* Build(const std::string& programFolder, wxWindow* parent);
    // From then on the window acts in the set and resizes the player's map.
    void JoinWindowSet(WindowSet& set);
    // Makes the web view when the player shows its first picture, or at the
    // latest after kLongestWaitForVideoMs; once the viewer is idle when
    // nothing is to play.
    void MakePageViewSoon(bool videoComing);
    // Creates the web view and loads the page into it; once.
    void MakePageView();
    static constexpr int kLongestWaitForVideoMs = 3000;

    // AttachedWindow
    wxTopLevelWindow* GetFrame() override { return this; }

    void CallPage(const std::string& function, const std::vector<std::string>& args) override;
    void VideoShown() override;
    void ShowDriveTrack(const std::vector<drives::TrackPoint>& points, const std::vector<int>& recordingOfPoint,
                        const std::vector<std::string>& names) override;
    void ClearDriveTrack() override;
    // The show_track text of the track shown (empty for none), and whether
    // it is coloured by speed (the TrackBySpeed setting).
    const std::string& GetTrackJson() const { return trackJson_; }
    bool TrackBySpeed() const { return trackBySpeed_; }
    // Whether the page's own script has loaded (its functions exist).
    bool IsPageReady() const { return pageReady_; }
    // How often the page was loaded again after its web process ended, and
    // whether that has been given up (a crash loop).
    int GetPageReloads() const { return reloads_; }
    bool HasGivenUpReloading() const { return givenUp_; }
    // None until MakePageView.
    wxWebView* GetWebView() const { return webView_; }
    wxSkinImage* GetTitleImage() const { return title_; }
    // The builder of the page shown (by the provider setting).
    const ScriptBuilder& GetPageBuilder() const { return *pageBuilder_; }

    // Whether the page's tiles come from the viewer's tile service (the
    // OpenStreetMap page once the view is made, with the module there).
    bool ServesTiles() const { return tileService_ != nullptr; }
    const std::shared_ptr<tiles::TileService>& GetTileService() const { return tileService_; }
    // "Keep this drive": stores the map along the drive's track for use
    // without a network, on a thread of its own; while that runs, stops
    // it. The keep button's click.
    void KeepDrive();
    bool IsKeeping() const { return keeping_; }
    // Whether the playing drive's track is here to keep.
    bool HasDriveToKeep() const { return !trackPath_.empty(); }
    // What the title strip tells of it ("Keeping map 120 of 340", the
    // result); empty before the first keep.
    const std::string& GetKeepText() const { return keepText_; }
    wxSkinButton* GetKeepButton() const { return keepButton_; }

    void Relayout();

private:
    void OnFirstIdle(wxIdleEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPageLoaded();
    void PageReady();
    void LoadPage();
    // Whether a navigation of the view may go on; a web link the user
    // clicked goes to the desktop's browser instead.
    bool DecideNavigation(const platform::WebNavigation& navigation);
    void OnWebProcessEnded();
    // The page's address for a click on the track: the player opens the
    // recording at the point's time.
    void PickOnTrack(int recording, std::int64_t playMs);
    void MakeTileService();
    void OnKeepButton(wxCommandEvent& event);
    // On the GUI thread: the keep's progress as last told, or its end.
    void ShowKeepProgress();
    void KeepEnded(bool kept, bool stopped, int done, int total, const std::string& error);
    void SetKeepText(const std::string& text);
    void PaintKeepStatus();
    void PlaceKeepStatus();
    void StopKeeping();

    bool relayoutPending_ = false;

    std::unique_ptr<ScriptBuilder> pageBuilder_;
    wxSkinImage* title_ = nullptr;
    wxWebView* webView_ = nullptr;
    // Expires with the window: answers from the page that come later are
    // dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    bool pageReady_ = false;
    // Whether the skin shows the view: it is hidden until its page is ready.
    bool viewShown_ = true;
    wxTimer pageTimer_;
    // The page as built at start-up and its base address, kept to load it
    // again when the web process has ended.
    std::string pageText_;
    std::string pageBase_;
    // The times of the web process's recent ends.
    std::deque<std::uint64_t> processEnds_;
    int reloads_ = 0;
    bool givenUp_ = false;
    // The calls made while the page is not ready.
    mapview::PageCallQueue pending_;
    // The track shown, given again to a page loaded anew, and the names of
    // its recordings, which the page knows by index.
    std::string trackJson_;
    std::vector<std::string> trackNames_;
    bool trackBySpeed_ = true;
    // The drive's track as latitude, longitude pairs, for a keep.
    std::vector<std::pair<double, double>> trackPath_;

    std::shared_ptr<tiles::TileService> tileService_;
    wxSkinButton* keepButton_ = nullptr;
    wxWindow* keepStatus_ = nullptr;
    std::string keepText_;
    bool keeping_ = false;
    std::thread keepThread_;
    // Shared with the keep's thread: the stop asked for, the progress last
    // told, and whether a call to show it is on its way.
    struct KeepState {
        std::atomic<bool> stop{false};
        std::atomic<int> done{0};
        std::atomic<int> total{0};
        std::atomic<bool> shown{true};
    };
    std::shared_ptr<KeepState> keepState_;

    wxDECLARE_EVENT_TABLE();
};
