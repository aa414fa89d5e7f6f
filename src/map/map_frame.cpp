#include "map/map_frame.h"

#include <cstdio>

#include <wx/dcbuffer.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "map/drive_track.h"
#include "map/maps_settings.h"
#include "map/navigation_rules.h"
#include "map/page_builder.h"
#include "map/page_call.h"
#include "orvana_version.h"
#include "platform/platform.h"
#include "platform/platform_gui.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_static.h"
#include "skin/skin_registry.h"
#include "skin/skin_tool.h"
#include "telemetry/gps_record.h"
#include "telemetry/record_time.h"
#include "tiles/tile_service.h"
#include "windows/window_set.h"

namespace {

enum { ID_KEEP_DRIVE = wxID_HIGHEST + 1 };

// The keep's line in the title strip, right of its button and clear of the
// frame's boxes.
constexpr int kKeepStatusX = 256;
constexpr int kKeepStatusY = 5;
constexpr int kKeepStatusHeight = 20;
constexpr int kKeepStatusRightInset = 92;
const wxColour kBand(0x2b, 0x2b, 0x2b);
const wxColour kCaption(0x9c, 0x9b, 0x9c);
const wxColour kAccent(0x8a, 0xff, 0x33);

std::string KeepCount(const char* what, int done, int total)
{
    return std::string(what) + " " + std::to_string(done) + " of " + std::to_string(total);
}

}  // namespace

wxBEGIN_EVENT_TABLE(wxMapFrame, wxAttachedFrame)
    EVT_PAINT(wxMapFrame::OnPaint)
    EVT_SIZE(wxMapFrame::OnSize)
    EVT_BUTTON(ID_KEEP_DRIVE, wxMapFrame::OnKeepButton)
wxEND_EVENT_TABLE()

wxMapFrame::wxMapFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture,
                       const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxAttachedFrame(windows::Attached::Map, parent, id, title, picture, pos, size, style, name)
{
}

wxMapFrame::~wxMapFrame()
{
    StopKeeping();
}

wxMapFrame* wxMapFrame::Build(const std::string& programFolder, wxWindow* parent)
{
    LoadSkinOf(programFolder, "skin_map.xml");
    auto* frame = new wxMapFrame(parent, wxID_ANY, wxEmptyString, wxImage(), wxDefaultPosition, wxDefaultSize, kStyle,
                         "ORVANA Q90 MAP     ");

    frame->title_ = new wxSkinImage(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                    "wxSkinCheckBox");
    frame->title_->SetNormalImage(wxSkinTool::LoadSkinImage("/skin/map/viewer_map_top_title.png"));
    frame->title_->InvalidateBestSize();
    frame->title_->Disable();
    frame->keepButton_ = new wxSkinButton(frame, ID_KEEP_DRIVE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                          wxNO_BORDER, "wxSkinButton");
    frame->keepButton_->SetToolTip("Keep the map along this drive for use without a network");
    frame->keepStatus_ = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(1, 1), wxNO_BORDER, "status");
    frame->keepStatus_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    frame->keepStatus_->Bind(wxEVT_PAINT, [frame](wxPaintEvent&) { frame->PaintKeepStatus(); });
    // Clicks on it reach the frame, as on the rest of the title strip.
    frame->keepStatus_->Disable();
    frame->keepStatus_->Hide();

    const mapview::MapsSettings maps = mapview::LoadMapsSettings();
    frame->pageBuilder_ = mapview::MakePageBuilder(maps.provider);
    ScriptBuilder& builder = *frame->pageBuilder_;
    builder.SetZoom(13);
    builder.SetBasePath(programFolder);
    builder.SetCenter(NmeaToDegrees(DEFAULT_LATITUDE), NmeaToDegrees(DEFAULT_LONGITUDE));
    builder.SetMapsSettings(maps);
    builder.Build();
    frame->trackBySpeed_ = maps.trackBySpeed;
    // The page's base is the program folder, where the car icon and the
    // map library are.
    frame->pageText_ = builder.GetPage();
    frame->pageBase_ = "file://" + programFolder + "/";

    const std::pair<const char*, wxWindow*> registrations[] = {
        {"MapFrame", frame},
        {"img_map_title", frame->title_},
        {"btn_keep_drive", frame->keepButton_},
    };
    for (const auto& [name, window] : registrations)
        wxSkinRegistry::Get()->RegisterWindow(name, window);
    return frame;
}

void wxMapFrame::JoinWindowSet(WindowSet& set)
{
    set.SetMap(this);
    JoinSet(&set);
}

// ---- the web view, made once the video is on ----

void wxMapFrame::MakePageViewSoon(bool videoComing)
{
    if (webView_)
        return;
    if (!videoComing) {
        Bind(wxEVT_IDLE, &wxMapFrame::OnFirstIdle, this);
        return;
    }
    // A recording that never shows a picture (damaged, no video track)
    // still gets its map.
    pageTimer_.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { MakePageView(); }, pageTimer_.GetId());
    pageTimer_.StartOnce(kLongestWaitForVideoMs);
}

void wxMapFrame::VideoShown()
{
    // Out of the player's event first: the frame on screen goes before the
    // engine's start.
    CallAfter([this] { MakePageView(); });
}

void wxMapFrame::OnFirstIdle(wxIdleEvent& event)
{
    event.Skip();
    Unbind(wxEVT_IDLE, &wxMapFrame::OnFirstIdle, this);
    MakePageView();
}

void wxMapFrame::MakePageView()
{
    if (webView_)
        return;
    pageTimer_.Stop();
    webView_ = platform::MakeWebView(this, "panel");
    if (!webView_)
        return;
    platform::SizeWebViewForOnePage(webView_);
    platform::OnWebViewLoaded(webView_, [this] { OnPageLoaded(); });
    platform::GuardWebViewNavigation(webView_, alive_, [this](const platform::WebNavigation& navigation) {
        return DecideNavigation(navigation);
    });
    platform::WatchWebProcess(webView_, alive_, [this] { OnWebProcessEnded(); });
    platform::IdentifyWebViewApplication(webView_, "Orvana", ORVANA_VERSION);
    MakeTileService();

    wxSkinRegistry::Get()->RegisterWindow("webbrowser", webView_);
    wxSkinRegistry::Get()->ApplySkinTo("webbrowser");
    // The frame's own ground shows until the page has drawn, not the
    // engine's empty white view.
    viewShown_ = webView_->IsShown();
    webView_->Hide();
    LoadPage();
    relayoutPending_ = true;
    Relayout();
}

// ---- the tiles ----

void wxMapFrame::MakeTileService()
{
    const mapview::MapsSettings maps = mapview::LoadMapsSettings();
    if (maps.provider != mapview::MapProvider::OpenStreetMap)
        return;
    tiles::ServiceSettings settings;
    settings.tileServer = mapview::NormalizeTileServer(maps.tileServer).value_or(mapview::kDefaultTileServer);
    // The viewer names itself to the tile server as the page did.
    settings.userAgent = std::string("Orvana/") + ORVANA_VERSION;
    if (maps.tileStoreMB > 0) {
        settings.storePath = mapview::TileStorePath();
        settings.storeLimitBytes = maps.tileStoreMB * 1024 * 1024;
    }
    settings.regions = maps.regions;
    std::shared_ptr<tiles::TileService> service = platform::MakeTileService(settings);
    if (!service || !platform::ServeTiles(webView_, service))
        return;
    tileService_ = std::move(service);
    pageBuilder_->SetServesTiles(true);
    pageBuilder_->Build();
    pageText_ = pageBuilder_->GetPage();
}

// ---- keep this drive ----

void wxMapFrame::OnKeepButton(wxCommandEvent&)
{
    KeepDrive();
}

void wxMapFrame::KeepDrive()
{
    if (keeping_) {
        // The thread sees it between two tiles and ends; its end is told.
        keepState_->stop = true;
        SetKeepText("Stopping…");
        return;
    }
    if (!tileService_) {
        SetKeepText("No map to keep");
        return;
    }
    if (trackPath_.empty()) {
        SetKeepText("No drive to keep");
        return;
    }
    const std::vector<tiles::TileKey> keys = platform::TilesAlongPath(trackPath_);
    if (keys.empty()) {
        SetKeepText("No drive to keep");
        return;
    }
    if (keepThread_.joinable())
        keepThread_.join();  // ended already: its end was told
    keeping_ = true;
    auto state = std::make_shared<KeepState>();
    state->total = static_cast<int>(keys.size());
    keepState_ = state;
    SetKeepText(KeepCount("Keeping map", 0, state->total));
    // The service lives on with the thread; the window is joined before it
    // goes, and is told only through its own queue.
    keepThread_ = std::thread([this, state, keys, service = tileService_] {
        std::string error;
        const bool kept = service->Keep(
            keys,
            [this, state](int done, int total) {
                state->done = done;
                state->total = total;
                if (state->shown.exchange(false))
                    CallAfter([this] { ShowKeepProgress(); });
                return !state->stop;
            },
            &error);
        const bool stopped = state->stop;
        const int done = state->done, total = state->total;
        CallAfter([this, kept, stopped, done, total, error] { KeepEnded(kept, stopped, done, total, error); });
    });
}

void wxMapFrame::ShowKeepProgress()
{
    if (!keeping_ || !keepState_)
        return;
    keepState_->shown = true;
    if (!keepState_->stop)
        SetKeepText(KeepCount("Keeping map", keepState_->done, keepState_->total));
}

void wxMapFrame::KeepEnded(bool kept, bool stopped, int done, int total, const std::string& error)
{
    keeping_ = false;
    if (keepThread_.joinable())
        keepThread_.join();  // its last act was to post this
    if (stopped)
        SetKeepText(KeepCount("Stopped: kept", done, total));
    else if (kept)
        SetKeepText("Map kept: " + std::to_string(total) + " tiles");
    else
        SetKeepText(error.empty() ? KeepCount("Map not kept:", done, total) : "Map not kept: " + error);
}

void wxMapFrame::StopKeeping()
{
    if (keepState_)
        keepState_->stop = true;
    if (keepThread_.joinable())
        keepThread_.join();
}

void wxMapFrame::SetKeepText(const std::string& text)
{
    keepText_ = text;
    if (!keepStatus_)
        return;
    keepStatus_->Show(!text.empty());
    keepStatus_->SetToolTip(wxString::FromUTF8(text));
    PlaceKeepStatus();
    keepStatus_->Refresh(false);
}

void wxMapFrame::PlaceKeepStatus()
{
    if (!keepStatus_)
        return;
    const int width = GetSize().x - kKeepStatusX - kKeepStatusRightInset;
    keepStatus_->SetSize(kKeepStatusX, kKeepStatusY, width > 1 ? width : 1, kKeepStatusHeight);
}

void wxMapFrame::PaintKeepStatus()
{
    wxAutoBufferedPaintDC dc(keepStatus_);
    dc.SetBackground(wxBrush(kBand));
    dc.Clear();
    dc.SetFont(wxFont(9, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    dc.SetTextForeground(keeping_ ? kAccent : kCaption);
    const wxString text = wxString::FromUTF8(keepText_);
    const wxSize extent = dc.GetTextExtent(text);
    dc.DrawText(text, 4, (keepStatus_->GetClientSize().y - extent.y) / 2);
}

// ---- the page ----

void wxMapFrame::LoadPage()
{
    platform::SetWebViewPage(webView_, pageText_, pageBase_);
}

bool wxMapFrame::DecideNavigation(const platform::WebNavigation& navigation)
{
    // The page's own word that its track was clicked: taken, and the page
    // stays. Only that exact form; every other address as ever.
    if (!navigation.newWindow) {
        if (const auto pick = mapview::ParseTrackPick(navigation.url)) {
            CallAfter([this, pick = *pick] { PickOnTrack(pick.recording, pick.playMs); });
            return false;
        }
    }
    const mapview::NavigationChoice choice =
        mapview::ChooseNavigation(navigation.url, pageBase_, navigation.newWindow, navigation.userAction);
    if (choice == mapview::NavigationChoice::OpenInBrowser) {
        // Out of the engine's decision first.
        const wxString url = wxString::FromUTF8(navigation.url);
        CallAfter([url] { wxLaunchDefaultBrowser(url); });
    }
    return choice == mapview::NavigationChoice::Stay;
}

void wxMapFrame::OnWebProcessEnded()
{
    if (givenUp_)
        return;
    // The page is gone with its process: calls wait for the new one.
    pageReady_ = false;
    // A page that takes its process down again and again is not loaded for
    // ever: four ends within five seconds are a crash loop.
    const std::uint64_t now = platform::TickCount();
    processEnds_.push_back(now);
    while (!processEnds_.empty() && now - processEnds_.front() > 5000)
        processEnds_.pop_front();
    if (processEnds_.size() >= 4) {
        givenUp_ = true;
        std::fprintf(stderr, "orvana: the map's web process keeps ending; the map is not loaded again\n");
        return;
    }
    ++reloads_;
    LoadPage();
    // The new page has no track: it gets the one shown.
    if (!trackJson_.empty())
        pending_.Add({"show_track", {trackJson_}});
    // Once ready, the page gets the view's size and the car's position, as
    // after a resize (the calls wait in the queue until then).
    relayoutPending_ = true;
    Relayout();
}

void wxMapFrame::OnPageLoaded()
{
    // The first load can be the empty document of the page's base: the
    // page is ready once its own functions exist. The answer may come after
    // this window has gone; `alive_` tells.
    platform::AskPageScript(webView_, "typeof move_pos === 'function' && typeof resizeWindow === 'function'", alive_,
                            [this](bool ready) {
                                if (ready)
                                    PageReady();
                            });
}

void wxMapFrame::PageReady()
{
    if (pageReady_)
        return;
    pageReady_ = true;
    webView_->Show(viewShown_);
    // Before the calls that wait: show_track may be among them.
    platform::RunPageScript(webView_, pageBuilder_->TrackScript());
    for (const mapview::PageCall& call : pending_.Take())
        mapview::CallPageFunction(webView_, call.function, call.arguments);
}

void wxMapFrame::CallPage(const std::string& function, const std::vector<std::string>& args)
{
    if (pageReady_) {
        mapview::CallPageFunction(webView_, function, args);
        return;
    }
    pending_.Add({function, args});
}

// ---- the drive's track ----

void wxMapFrame::ShowDriveTrack(const std::vector<drives::TrackPoint>& points,
                                const std::vector<int>& recordingOfPoint, const std::vector<std::string>& names)
{
    trackNames_ = names;
    trackPath_.clear();
    trackPath_.reserve(points.size());
    for (const drives::TrackPoint& point : points)
        trackPath_.emplace_back(point.latitude, point.longitude);
    trackJson_ = mapview::TrackJson(mapview::TrackForPage(points, recordingOfPoint), trackBySpeed_);
    CallPage("show_track", {trackJson_});
}

void wxMapFrame::ClearDriveTrack()
{
    trackNames_.clear();
    trackPath_.clear();
    trackJson_.clear();
    CallPage("clear_track", {});
}

void wxMapFrame::PickOnTrack(int recording, std::int64_t playMs)
{
    // A track drawn before the names changed, or a page that made up an
    // index, opens nothing.
    if (recording < 0 || static_cast<std::size_t>(recording) >= trackNames_.size() || !Set() || !Set()->Player())
        return;
    Set()->Player()->OpenRecordingAt(trackNames_[static_cast<std::size_t>(recording)], playMs);
}

// ---- layout ----

void wxMapFrame::Relayout()
{
    if (!Set() || !relayoutPending_ || !webView_)
        return;
    const wxSize size = GetSize();
    const wxPoint at = webView_->GetPosition();
    const mapview::MapViewSizes sizes = mapview::SizeMapView(size.x, size.y, at.y);
    webView_->SetSize(at.x, at.y, sizes.webWidth, sizes.webHeight);
    if (Set()->Player())
        Set()->Player()->MapResized(sizes.pageWidth, sizes.pageHeight);
    relayoutPending_ = false;
}

void wxMapFrame::OnPaint(wxPaintEvent& event)
{
    Relayout();
    event.Skip();
}

void wxMapFrame::OnSize(wxSizeEvent& event)
{
    PlaceKeepStatus();
    Relayout();
    relayoutPending_ = true;
    // The web view paints over the frame: the frame's own paint may never
    // come for a size change, so the relayout also runs once the size
    // event is done.
    CallAfter([this] { Relayout(); });
    event.Skip();
}
