#include "map/map_frame.h"

#include <algorithm>
#include <cstdio>

#include <wx/utils.h>
#include <wx/webview.h>

#include "map/maps_settings.h"
#include "map/navigation_rules.h"
#include "map/osm_script_builder.h"
#include "orvana_version.h"
#include "map/page_call.h"
#include "platform/platform.h"
#include "platform/platform_gui.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_static.h"
#include "skin/skin_registry.h"
#include "skin/skin_tool.h"
#include "telemetry/gps_record.h"
#include "telemetry/record_time.h"

wxBEGIN_EVENT_TABLE(wxMapFrame, wxSkinFrame)
    EVT_PAINT(wxMapFrame::OnPaint)
    EVT_SIZE(wxMapFrame::OnSize)
    EVT_MOVE(wxMapFrame::OnMove)
    EVT_LEFT_DOWN(wxMapFrame::OnLeftDown)
    EVT_MOUSE_EVENTS(wxMapFrame::OnMouse)
    EVT_ACTIVATE(wxMapFrame::OnActivate)
wxEND_EVENT_TABLE()

wxMapFrame::wxMapFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture,
                       const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxSkinFrame(parent, id, title, picture, pos, size, style, name)
{
    CloseLikeCloseBox();
}

wxMapFrame::~wxMapFrame() = default;

wxMapFrame* wxMapFrame::Build(OrvanaHub& hub)
{
    wxSkinRegistry* registry = wxSkinRegistry::Get();
    registry->LoadSkin(wxString::FromUTF8(hub.programFolder + "/skin/skin_map.xml"));

    auto* frame = new wxMapFrame(hub.player ? hub.player->GetFrame() : nullptr, wxID_ANY, wxEmptyString, wxImage(),
                                 wxDefaultPosition, wxDefaultSize,
                                 wxCAPTION | wxNO_BORDER | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                                     wxFRAME_NO_TASKBAR,
                                 "ORVANA Q90 MAP     ");
    hub.mapWindow = frame;
    frame->SetZoom(13);
    frame->SetBasePath(hub.programFolder);
    frame->applicationFolder_ = hub.programFolder;

    hub.imgMapTitle = new wxSkinImage(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                      "wxSkinCheckBox");
    hub.imgMapTitle->SetNormalImage(wxSkinTool::LoadSkinImage("/skin/map/viewer_map_top_title.png"));
    hub.imgMapTitle->InvalidateBestSize();
    hub.imgMapTitle->Disable();

    frame->webView_ = wxWebView::New(frame, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxASCII_STR(wxWebViewBackendDefault), 0, "panel");
    hub.mapWebView = frame->webView_;
    frame->webView_->Bind(wxEVT_WEBVIEW_LOADED, &wxMapFrame::OnPageLoaded, frame);
    platform::GuardWebViewNavigation(frame->webView_, frame->alive_, [frame](const platform::WebNavigation& navigation) {
        return frame->DecideNavigation(navigation);
    });
    // The page is the whole of what the view shows: no back, reload or
    // "open in new window" from a menu of the engine's.
    frame->webView_->EnableContextMenu(false);
    platform::WatchWebProcess(frame->webView_, frame->alive_, [frame] { frame->OnWebProcessEnded(); });
    platform::IdentifyWebViewApplication(frame->webView_, "Orvana", ORVANA_VERSION);

    // The window is the Google page's builder; the OpenStreetMap page is
    // made by a builder of its own from the same values.
    const mapview::MapsSettings maps = mapview::LoadMapsSettings();
    std::unique_ptr<OsmScriptBuilder> osm;
    if (maps.provider == mapview::MapProvider::OpenStreetMap)
        osm = std::make_unique<OsmScriptBuilder>();
    ScriptBuilder& builder = osm ? static_cast<ScriptBuilder&>(*osm) : static_cast<ScriptBuilder&>(*frame);
    builder.SetZoom(13);
    builder.SetBasePath(hub.programFolder);
    builder.SetCenter(NmeaToDegrees(DEFAULT_LATITUDE), NmeaToDegrees(DEFAULT_LONGITUDE));
    builder.SetMapsSettings(maps);
    builder.Build();
    // The page's base is the program folder, where the car icon and the
    // map library are.
    frame->pageText_ = builder.GetPage();
    frame->pageBase_ = "file://" + hub.programFolder + "/";
    frame->LoadPage();

    const std::pair<const char*, wxWindow*> registrations[] = {
        {"MapFrame", frame},
        {"img_map_title", hub.imgMapTitle},
        {"webbrowser", frame->webView_},
    };
    for (const auto& [name, window] : registrations)
        registry->RegisterWindow(name, window);
    return frame;
}

void wxMapFrame::Bind(OrvanaHub* hub)
{
    hub_ = hub;
}

// ---- the page ----

void wxMapFrame::LoadPage()
{
    webView_->SetPage(wxString::FromUTF8(pageText_), wxString::FromUTF8(pageBase_));
}

bool wxMapFrame::DecideNavigation(const platform::WebNavigation& navigation)
{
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
    // Once ready, the page gets the view's size and the car's position, as
    // after a resize (the calls wait in the queue until then).
    relayoutPending_ = true;
    Relayout();
}

void wxMapFrame::OnPageLoaded(wxWebViewEvent& event)
{
    event.Skip();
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
    // The page learns its size before anything is placed on it.
    std::stable_partition(pendingOrder_.begin(), pendingOrder_.end(),
                          [](const std::string& function) { return function == "resizeWindow"; });
    for (const std::string& function : pendingOrder_)
        mapview::CallPageFunction(webView_, function, pending_[function]);
    pendingOrder_.clear();
    pending_.clear();
}

void wxMapFrame::CallPage(const std::string& function, const std::vector<std::string>& args)
{
    if (pageReady_) {
        mapview::CallPageFunction(webView_, function, args);
        return;
    }
    if (!pending_.count(function))
        pendingOrder_.push_back(function);
    pending_[function] = args;
}

// ---- layout ----

void wxMapFrame::Relayout()
{
    if (!hub_ || !relayoutPending_)
        return;
    const wxSize size = GetSize();
    const wxPoint at = webView_->GetPosition();
    webView_->SetSize(at.x, at.y, size.x - 22, size.y - at.y - 38);
    const int width = size.x - 45 > 0 ? size.x - 45 : 1;
    const int height = size.y - 95 > 0 ? size.y - 95 : 1;
    if (hub_->player)
        hub_->player->MapResized(width, height);
    relayoutPending_ = false;
}

void wxMapFrame::OnPaint(wxPaintEvent& event)
{
    Relayout();
    event.Skip();
}

void wxMapFrame::OnSize(wxSizeEvent& event)
{
    Relayout();
    relayoutPending_ = true;
    // The web view paints over the frame: the frame's own paint may never
    // come for a size change, so the relayout also runs once the size
    // event is done.
    CallAfter([this] { Relayout(); });
    event.Skip();
}

// ---- placement, docking, raising ----

void wxMapFrame::OnMove(wxMoveEvent& event)
{
    event.Skip();
    if (!hub_ || !hub_->player)
        return;
    if (!placed_) {
        placed_ = true;
        const wxPoint player = hub_->player->GetFrame()->GetScreenPosition();
        const int listHeight = hub_->listWindow ? hub_->listWindow->GetFrame()->GetSize().y : 0;
        Move(player.x - GetSize().x + 8, player.y + listHeight - 30);
    }
    hub_->player->RememberMapOffset();
}

void wxMapFrame::DockTest()
{
    if (hub_ && hub_->player)
        attached_ = hub_->DockBesidePlayer(this);
}

void wxMapFrame::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    if (hub_ && event.ButtonUp())
        DockTest();
}

void wxMapFrame::OnLeftDown(wxMouseEvent& event)
{
    if (hub_)
        hub_->RaiseAll();
    event.Skip();
}

void wxMapFrame::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive() && hub_ && !wxWindow::FindFocus()) {
        if (hub_->player)
            platform::RestackWindow(hub_->player->GetFrame());
        if (hub_->listWindow)
            platform::RestackWindow(hub_->listWindow->GetFrame());
    }
    event.Skip();
}

void wxMapFrame::OnFrameMoving(wxPoint&, wxPoint&)
{
}

// ---- title-bar buttons ----

void wxMapFrame::HideToButton()
{
    Hide();
    if (hub_ && hub_->btnMapOff && hub_->btnMapOff->IsShown()) {
        hub_->btnMapOff->Hide();
        hub_->btnMapOn->Show();
    }
}

void wxMapFrame::OnCloseBox()
{
    HideToButton();
}

void wxMapFrame::OnMinimizeBox()
{
    HideToButton();
}

void wxMapFrame::OnMaximizeChanged(bool maximized)
{
    if (!hub_)
        return;
    const bool listOn = hub_->btnListOff && hub_->btnListOff->IsShown();
    if (hub_->listWindow && listOn)
        hub_->listWindow->GetFrame()->Show(!maximized);
    if (hub_->player)
        hub_->player->GetFrame()->Show(!maximized);
}
