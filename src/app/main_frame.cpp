#include "app/main_frame.h"

#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/app_hub.h"
#include "app/capture_frame.h"
#include "app/overlap_sizer.h"
#include "platform/platform_gui.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_sliders.h"
#include "skin/controls/skin_static.h"
#include "skin/skin_registry.h"
#include "skin/skin_tool.h"

wxDEFINE_EVENT(wxEVT_TIME_UPDATE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_GPS_POSITION, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_MAP_RESIZED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PLAY_NEXT, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PLAY_AGAIN, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_OPEN_SELECTED, wxCommandEvent);

wxBEGIN_EVENT_TABLE(wxMainFrame, wxSkinFrame)
    EVT_PAINT(wxMainFrame::OnPaint)
    EVT_SIZE(wxMainFrame::OnSize)
    EVT_LEFT_DOWN(wxMainFrame::OnLeftDown)
    EVT_ACTIVATE(wxMainFrame::OnActivate)
    EVT_BUTTON(ID_LIST_OFF, wxMainFrame::OnListOff)
    EVT_BUTTON(ID_LIST_ON, wxMainFrame::OnListOn)
    EVT_BUTTON(ID_MAP_OFF, wxMainFrame::OnMapOff)
    EVT_BUTTON(ID_MAP_ON, wxMainFrame::OnMapOn)
    EVT_BUTTON(ID_EXPAND, wxMainFrame::OnExpand)
    EVT_BUTTON(ID_CAPTURE, wxMainFrame::OnCapture)
    EVT_BUTTON(ID_FASTER, wxMainFrame::OnSpeedUp)
    EVT_BUTTON(ID_SLOWER, wxMainFrame::OnSpeedDown)
    EVT_BUTTON(ID_PLAY_PAUSE, wxMainFrame::OnPlayPause)
    EVT_BUTTON(ID_STOP, wxMainFrame::OnStop)
    EVT_BUTTON(ID_NEXT, wxMainFrame::OnNext)
    EVT_BUTTON(ID_PREVIOUS, wxMainFrame::OnPrevious)
    EVT_BUTTON(ID_PLAY_MODE, wxMainFrame::OnPlayMode)
    EVT_SLIDER(ID_PROGRESS, wxMainFrame::OnSeek)
    EVT_SLIDER(ID_VOLUME, wxMainFrame::OnVolume)
    EVT_COMMAND(wxID_ANY, wxEVT_PLAY_NEXT, wxMainFrame::OnPlayNext)
    EVT_COMMAND(wxID_ANY, wxEVT_PLAY_AGAIN, wxMainFrame::OnPlayAgain)
    EVT_COMMAND(wxID_ANY, wxEVT_OPEN_SELECTED, wxMainFrame::OnOpenSelected)
    EVT_COMMAND(wxID_ANY, wxEVT_GPS_POSITION, wxMainFrame::OnGpsPosition)
    EVT_COMMAND(wxID_ANY, wxEVT_MAP_RESIZED, wxMainFrame::OnMapResized)
    EVT_COMMAND(wxID_ANY, wxEVT_TIME_UPDATE, wxMainFrame::OnTimeUpdate)
wxEND_EVENT_TABLE()

namespace {

const long kControlStyle = wxNO_BORDER;

wxSkinButton* MakeButton(wxWindow* parent, int id)
{
    return new wxSkinButton(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, kControlStyle,
                            "wxSkinButton");
}

wxStaticText* MakeText(wxWindow* parent, const wxColour& background, const wxColour& text)
{
    auto* control = new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     kControlStyle, "wxSkinStaticText");
    control->SetBackgroundColour(background);
    control->SetForegroundColour(text);
    return control;
}

wxSkinImage* MakePicture(wxWindow* parent)
{
    return new wxSkinImage(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, kControlStyle,
                           "wxSkinCheckBox");
}

wxSkinFilledSlider* MakeSlider(wxWindow* parent, int id)
{
    return new wxSkinFilledSlider(parent, id, 100, wxDefaultPosition, wxDefaultSize, kControlStyle, "wxSkinGauge");
}

// A picture control takes its picture's size, in sizers too.
void SetPicture(wxSkinWindow* control, const wxImage& picture)
{
    control->SetNormalImage(picture);
    control->InvalidateBestSize();
    control->SetSize(control->GetBestSize());
}

const wxColour kConsole(61, 61, 61);
const wxColour kField(49, 48, 49);
const wxColour kAccent(138, 255, 51);

}  // namespace

wxMainFrame::wxMainFrame()
    : currentLatitude_(DEFAULT_LATITUDE), currentLongitude_(DEFAULT_LONGITUDE)
{
}

wxMainFrame::wxMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture,
                         const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxSkinFrame(parent, id, title, picture, pos, size, style, name),
      currentLatitude_(DEFAULT_LATITUDE),
      currentLongitude_(DEFAULT_LONGITUDE),
      engine_(std::make_unique<VLCWrapper>())
{
    engine_->SetMessageHandler([](const std::string& text, const std::string& caption) {
        platform::ShowMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption));
    });
    engine_->SetTelemetryHandler([this](const RecordingTelemetry& telemetry) { OnTelemetryPublished(telemetry); });
}

wxMainFrame::~wxMainFrame()
{
    // No notification may reach this half-destroyed window: the engine stops
    // and detaches before the fields its callback reads go.
    engine_.reset();
    if (!hub_)
        return;
    if (hub_->listWindow && hub_->listWindow->GetFrame())
        hub_->listWindow->GetFrame()->Hide();
    if (hub_->mapWindow && hub_->mapWindow->GetFrame())
        hub_->mapWindow->GetFrame()->Hide();
}

wxMainFrame* wxMainFrame::Build(OrvanaHub& hub)
{
    wxSkinRegistry* registry = wxSkinRegistry::Get();
    registry->SetMaskPictures(false);
    registry->LoadSkin(wxString::FromUTF8(hub.programFolder + "/skin/skin_main.xml"));

    const wxString title = "ORVANA Q90     ";
    auto* frame = new wxMainFrame(nullptr, wxID_ANY, title, wxImage(), wxDefaultPosition, wxDefaultSize,
                                  wxCAPTION | wxNO_BORDER | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX, title);
    hub.playerWindow = frame;
    hub.player = frame;
    frame->SetBackgroundColour(kConsole);
    frame->ShowTitle(false);

    hub.captureWindow = new wxCaptureFrame(frame, wxID_ANY, wxEmptyString, wxImage(), wxDefaultPosition,
                                           wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxSIMPLE_BORDER, "wxSkinFrame");

    hub.videoPanel = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel");
    hub.videoPanel->SetBackgroundColour(*wxBLACK);
    hub.videoPanel->Disable();

    hub.btnPause = MakeButton(frame, ID_PLAY_PAUSE);
    hub.btnPause->Hide();
    hub.btnPlay = MakeButton(frame, ID_PLAY_PAUSE);
    hub.btnStop = MakeButton(frame, ID_STOP);
    hub.btnNext = MakeButton(frame, ID_NEXT);
    hub.btnPrevious = MakeButton(frame, ID_PREVIOUS);
    hub.btnListOff = MakeButton(frame, ID_LIST_OFF);
    hub.btnListOn = MakeButton(frame, ID_LIST_ON);
    hub.btnMapOff = MakeButton(frame, ID_MAP_OFF);
    hub.btnMapOn = MakeButton(frame, ID_MAP_ON);
    hub.btnPlayMode = MakeButton(frame, ID_PLAY_MODE);
    hub.btnRepeatMode = MakeButton(frame, ID_PLAY_MODE);
    hub.btnRepeatMode->Hide();
    hub.btnFaster = MakeButton(frame, ID_FASTER);
    hub.btnSlower = MakeButton(frame, ID_SLOWER);
    hub.txtFilename = MakeText(frame, kField, wxColour(194, 193, 194));
    hub.txtElapsed = MakeText(frame, kConsole, kAccent);
    hub.txtTotal = MakeText(frame, kConsole, *wxWHITE);
    hub.txtVolume = MakeText(frame, kConsole, *wxWHITE);
    hub.txtSpeed = MakeText(frame, kConsole, *wxWHITE);
    hub.txtSpeed->SetLabel("1.0");
    hub.txtSpeed->SetFont(wxFont(13, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    hub.slnProgress = MakeSlider(frame, ID_PROGRESS);
    hub.slnVolume = MakeSlider(frame, ID_VOLUME);
    hub.imgTitle = MakePicture(frame);
    hub.imgVolume = MakePicture(frame);
    hub.imgFilename = MakePicture(frame);
    hub.imgSize = MakePicture(frame);
    hub.imgSpeed = MakePicture(frame);

    hub.btnPause->SetNormalImage(wxSkinTool::LoadSkinImagePlain("/skin/main/viewer_main_pause_off.png"));
    hub.btnPause->SetOverImage(wxSkinTool::LoadSkinImagePlain("/skin/main/viewer_main_pause_on.png"));
    hub.btnRepeatMode->SetNormalImage(
        wxSkinTool::LoadSkinImagePlain("/skin/main/viewer_main_mode_playplay_click.png"));
    SetPicture(hub.imgTitle, wxSkinTool::LoadSkinImagePlain("/skin/main/viewer_main_top_title.png"));
    hub.imgTitle->Disable();
    SetPicture(hub.imgVolume, wxSkinTool::LoadSkinImage("/skin/main/viewer_main_low_vol_text.png"));
    SetPicture(hub.imgFilename, wxSkinTool::LoadSkinImage("/skin/main/viewer_main_top_filename_icon.png"));
    SetPicture(hub.imgSize, wxSkinTool::LoadSkinImage("/skin/main/viewer_main_windows_size_icon.png"));
    SetPicture(hub.imgSpeed, wxSkinTool::LoadSkinImage("/skin/main/viewer_main_low_speed_text.png"));

    hub.btnCapture = MakeButton(frame, ID_CAPTURE);
    hub.btnExpand = MakeButton(frame, ID_EXPAND);

    const std::pair<const char*, wxWindow*> registrations[] = {
        {"PlayerFrame", frame},
        {"CaptureFrame", hub.captureWindow},
        {"videoplayer", hub.videoPanel},
        {"btn_capture", hub.btnCapture},
        {"btn_expand", hub.btnExpand},
        {"btn_play", hub.btnPlay},
        {"btn_pause", hub.btnStop},
        {"btn_next", hub.btnNext},
        {"btn_re", hub.btnPrevious},
        {"btn_list_off", hub.btnListOff},
        {"btn_list_on", hub.btnListOn},
        {"btn_map_off", hub.btnMapOff},
        {"btn_map_on", hub.btnMapOn},
        {"btn_mode_play", hub.btnPlayMode},
        {"btn_speed_minus", hub.btnSlower},
        {"btn_speed_plus", hub.btnFaster},
        {"sln_main_loading", hub.slnProgress},
        {"sln_volume", hub.slnVolume},
        {"img_volume", hub.imgVolume},
        {"img_filename", hub.imgFilename},
        {"img_title", hub.imgTitle},
        {"txt_filename", hub.txtFilename},
        {"btxt_play_hour", hub.txtElapsed},
        {"btxt_tot_hour", hub.txtTotal},
        {"btxt_volume", hub.txtVolume},
    };
    for (const auto& [name, window] : registrations)
        registry->RegisterWindow(name, window);

    hub.txtFilename->SetLabel(" ");
    hub.txtElapsed->SetLabel("00:00:00");
    hub.txtTotal->SetLabel("/00:00:00");
    hub.txtVolume->SetLabel("34");
    hub.slnProgress->SetRange(1);
    hub.slnProgress->SetValue(0);
    hub.slnProgress->SetFillColour(kAccent);
    hub.slnVolume->SetRange(100);
    hub.slnVolume->SetValue(0);
    hub.slnVolume->SetFillColour(kAccent);
    frame->built_ = &hub;
    return frame;
}

void wxMainFrame::LayOut()
{
    OrvanaHub* hub = built_;
    if (!hub)
        return;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(hub->btnExpand, 0, 0, 0);
    top->Add(hub->btnCapture, 0, wxLEFT | wxBOTTOM, 5);

    auto* client = new wxBoxSizer(wxVERTICAL);
    client->Add(2, 2);
    client->Add(top, 0, wxALIGN_RIGHT | wxRIGHT, 2);
    client->Add(hub->videoPanel, 1, wxEXPAND | wxALL, 1);

    // The rows overlap through negative spacers: controls of different rows
    // share one visual line.
    auto* bar = new OverlapSizer;
    bar->Add(30, 30);

    auto* rowB = new wxBoxSizer(wxHORIZONTAL);
    rowB->Add(25, 25);
    rowB->Add(hub->btnStop, 0, 0, 0);
    rowB->Add(hub->btnPlay, 0, wxLEFT | wxBOTTOM, 5);
    bar->Add(rowB, 0, wxTOP, 2);
    bar->Add(-45, -45);

    auto* rowC = new wxBoxSizer(wxHORIZONTAL);
    rowC->Add(hub->btnPrevious, 0, wxRIGHT | wxBOTTOM, 5);
    rowC->Add(hub->btnNext, 0, wxRIGHT | wxBOTTOM, 5);
    rowC->Add(25, 25);
    bar->Add(rowC, 0, wxALIGN_RIGHT | wxTOP, 2);
    bar->Add(-10, -10);

    auto* rowD = new wxBoxSizer(wxHORIZONTAL);
    rowD->Add(hub->txtElapsed, 0, wxRIGHT | wxBOTTOM, 2);
    rowD->Add(hub->txtTotal, 0, wxRIGHT | wxBOTTOM, 15);
    rowD->Add(50, 50);
    rowD->Add(50, 50);
    rowD->Add(10, 10);
    bar->Add(rowD, 0, wxALIGN_RIGHT | wxTOP, 2);
    bar->Add(-25, -25);

    auto* rowE = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 4; ++i)
        rowE->Add(20, 20);
    rowE->Add(hub->imgVolume, 0, wxLEFT | wxBOTTOM, 2);
    bar->Add(rowE, 0, wxTOP, 2);
    bar->Add(-35, -35);

    auto* rowF = new wxBoxSizer(wxHORIZONTAL);
    rowF->Add(hub->imgSpeed, 0, wxLEFT | wxBOTTOM, 2);
    rowF->Add(10, 10);
    rowF->Add(hub->btnFaster, 0, wxLEFT | wxBOTTOM, 2);
    rowF->Add(15, 15);
    rowF->Add(20, 20);
    rowF->Add(hub->btnSlower, 0, wxLEFT | wxBOTTOM, 2);
    rowF->Add(25, 25);
    rowF->Add(10, 10);
    rowF->Add(10, 10);
    rowF->Add(hub->btnPlayMode, 0, wxLEFT | wxBOTTOM, 2);
    rowF->Add(30, 30);
    rowF->Add(hub->imgSize, 0, wxLEFT | wxBOTTOM, 2);
    bar->Add(rowF, 0, wxALIGN_RIGHT | wxTOP, 2);
    bar->Add(-28, -28);

    auto* rowG = new wxBoxSizer(wxHORIZONTAL);
    rowG->Add(hub->txtSpeed, 0, wxLEFT, 2);
    for (int i = 0; i < 4; ++i)
        rowG->Add(30, 30);
    rowG->Add(25, 25);
    bar->Add(rowG, 0, wxALIGN_RIGHT | wxTOP, 2);
    bar->Add(-6, -6);

    if (!SetClientSizer(client))
        delete client;
    if (!SetBottomSizer(bar))
        delete bar;
    Layout();
}

void wxMainFrame::Relayout()
{
    OrvanaHub* hub = hub_;
    if (!hub)
        return;
    const int H = GetSize().y;
    hub->btnListOff->Move(5, H - hub->btnListOff->GetSize().y - 28);
    hub->btnMapOff->Move(40, H - hub->btnMapOff->GetSize().y - 28);
    hub->btnListOn->Move(hub->btnListOff->GetPosition());
    hub->btnMapOn->Move(hub->btnMapOff->GetPosition());

    const wxPoint stop = hub->btnStop->GetPosition();
    hub->btnPlay->Move(stop.x + 50, stop.y);
    hub->btnPause->Move(stop.x + 50, stop.y);
    const wxPoint play = hub->btnPlay->GetPosition();
    hub->slnProgress->Move(play.x + 55, play.y + 15);
    const wxPoint volume = hub->imgVolume->GetPosition();
    hub->slnVolume->Move(volume.x + 40, volume.y + 15);
    const wxPoint volumeSlider = hub->slnVolume->GetPosition();
    hub->txtVolume->Move(volumeSlider.x + 110, volumeSlider.y - 2);

    const int width = player::ProgressWidth(hub->btnPrevious->GetPosition().x, play.x, hub->btnPlay->GetSize().x);
    if (width > 0)
        hub->slnProgress->SetSize(width, hub->slnProgress->GetSize().y);

    hub->txtFilename->SetLabel(
        wxString::FromUTF8(player::CutName(currentName_, hub->btnExpand->GetPosition().x, 8)));
}

void wxMainFrame::Init(OrvanaHub* hub)
{
    mediaLength_ = 0;
    hub_ = hub;
    built_ = hub;
    const int volume = engine_->GetVolume();
    hub->slnVolume->SetValue(volume);
    hub->txtVolume->SetLabel(wxString::Format("%d", volume));
    engine_->AttachEvents(&wxMainFrame::OnVlcEvent, this);
    BindVideoPanel();
    InitCaptureFolder();
}

void wxMainFrame::BindVideoPanel()
{
    const platform::NativeWindowHandle window = hub_ ? platform::NativeVideoWindow(hub_->videoPanel) : 0;
    if (window && window != boundVideoWindow_) {
        engine_->SetVideoWindow(window);
        boundVideoWindow_ = window;
    }
}

void wxMainFrame::SetFolder(const std::string& folder)
{
    folder_ = folder;
    scanner_.Scan(folder);
}

// While the player is dragged it moves the attached windows itself, and
// their moves are reported late (under a window manager): an offset taken
// then would mix the player's new place with a window's old one.
void wxMainFrame::RememberListOffset()
{
    if (HasCapture())
        return;
    if (hub_ && hub_->listWindow && hub_->listWindow->GetFrame())
        listOffset_ = GetScreenPosition() - hub_->listWindow->GetFrame()->GetScreenPosition();
}

void wxMainFrame::RememberMapOffset()
{
    if (HasCapture())
        return;
    if (hub_ && hub_->mapWindow && hub_->mapWindow->GetFrame())
        mapOffset_ = GetScreenPosition() - hub_->mapWindow->GetFrame()->GetScreenPosition();
}

void wxMainFrame::GetCurrentPosition(double* latitude, double* longitude) const
{
    std::lock_guard<std::mutex> lock(positionMutex_);
    *latitude = currentLatitude_;
    *longitude = currentLongitude_;
}

void wxMainFrame::Post(wxEventType type)
{
    wxCommandEvent event(type, 0);
    AddPendingEvent(event);
}

// ---- layout and the window set ----

void wxMainFrame::OnPaint(wxPaintEvent& event)
{
    if (!laidOut_ && hub_) {
        laidOut_ = true;
        Relayout();
    }
    event.Skip();
}

void wxMainFrame::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // The frame lays its sizers out in its own size handler, which runs
    // after this one: place the free controls once that is done.
    CallAfter([this] { Relayout(); });
}

void wxMainFrame::OnFrameResized()
{
    Relayout();
}

void wxMainFrame::OnLeftDown(wxMouseEvent& event)
{
    if (hub_)
        hub_->RaiseAll();
    event.Skip();
}

void wxMainFrame::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive() && hub_ && !wxWindow::FindFocus()) {
        if (hub_->mapWindow)
            platform::RestackWindow(hub_->mapWindow->GetFrame());
        if (hub_->listWindow)
            platform::RestackWindow(hub_->listWindow->GetFrame());
    }
    event.Skip();
}

void wxMainFrame::OnFrameMoving(wxPoint& pos, wxPoint&)
{
    if (!hub_)
        return;
    const std::pair<AttachedWindow*, wxPoint> attached[] = {{hub_->listWindow, listOffset_},
                                                            {hub_->mapWindow, mapOffset_}};
    for (const auto& [window, offset] : attached) {
        if (!window || !window->IsAttached() || !window->GetFrame())
            continue;
        wxTheApp->SetTopWindow(window->GetFrame());
        window->GetFrame()->Move(pos - offset);
    }
    wxTheApp->SetTopWindow(this);
}

void wxMainFrame::OnMaximizeChanged(bool maximized)
{
    if (!hub_)
        return;
    const bool listOn = hub_->btnListOff->IsShown();
    const bool mapOn = hub_->btnMapOff->IsShown();
    if (hub_->listWindow && listOn)
        hub_->listWindow->GetFrame()->Show(!maximized);
    if (hub_->mapWindow && mapOn)
        hub_->mapWindow->GetFrame()->Show(!maximized);
}

namespace {

// Shows or hides an attached window and offers the button that undoes it.
void SwitchWindow(AttachedWindow* window, bool show, wxSkinButton* onButton, wxSkinButton* offButton)
{
    if (window && window->GetFrame())
        window->GetFrame()->Show(show);
    onButton->Show(!show);
    offButton->Show(show);
}

}  // namespace

void wxMainFrame::OnListOff(wxCommandEvent&)
{
    if (hub_)
        SwitchWindow(hub_->listWindow, false, hub_->btnListOn, hub_->btnListOff);
}

void wxMainFrame::OnListOn(wxCommandEvent&)
{
    if (hub_)
        SwitchWindow(hub_->listWindow, true, hub_->btnListOn, hub_->btnListOff);
}

void wxMainFrame::OnMapOff(wxCommandEvent&)
{
    if (hub_)
        SwitchWindow(hub_->mapWindow, false, hub_->btnMapOn, hub_->btnMapOff);
}

void wxMainFrame::OnMapOn(wxCommandEvent&)
{
    if (hub_)
        SwitchWindow(hub_->mapWindow, true, hub_->btnMapOn, hub_->btnMapOff);
}

// ---- transport ----

void wxMainFrame::OnPlayPause(wxCommandEvent&)
{
    switch (engine_->GetState()) {
    case STATE_STOPPED:
    case STATE_ENDED:
        if (!currentName_.empty() && !currentPath_.empty())
            OpenRecording(currentPath_, currentName_);
        break;
    case STATE_PLAYING:
        engine_->Pause();
        ShowPlayButton();
        break;
    case STATE_PAUSED:
        engine_->Play();
        ShowPauseButton();
        break;
    default:
        break;
    }
}

void wxMainFrame::ShowPlayButton()
{
    if (!built_)
        return;
    built_->btnPlay->Show();
    built_->btnPause->Hide();
}

void wxMainFrame::ShowPauseButton()
{
    if (!built_)
        return;
    built_->btnPlay->Hide();
    built_->btnPause->SetSize(built_->btnPlay->GetRect());
    built_->btnPause->Show();
}

void wxMainFrame::OnStop(wxCommandEvent&)
{
    engine_->Stop();
    ShowPlayButton();
    Post(wxEVT_TIME_UPDATE);
}

void wxMainFrame::OnPlayMode(wxCommandEvent&)
{
    if (!built_)
        return;
    if (!playMode_) {
        playMode_ = true;
        built_->btnRepeatMode->SetSize(built_->btnPlayMode->GetRect());
        built_->btnRepeatMode->Show();
        built_->btnPlayMode->Hide();
    } else {
        playMode_ = false;
        built_->btnRepeatMode->Hide();
        built_->btnPlayMode->Show();
    }
}
