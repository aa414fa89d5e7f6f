/*
 * Runs the player window: it builds and places the skinned controls, turns clicks into engine
 * calls and hands the chosen folder to the background reader. Build creates the controls, LayOut
 * puts part of them into sizers, and Relayout moves others relative to those. Init joins the
 * window to the window set, the engine's events and the video surface; until then windows_ is null
 * and the code that needs the set does nothing. Display updates are asked for through queued
 * events, so they run later from the event loop.
 */
#include "app/main_frame.h"

#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/capture_frame.h"
#include "app/overlap_sizer.h"
#include "app/player_settings.h"
#include "platform/platform.h"
#include "platform/platform_gui.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_graph.h"
#include "skin/controls/skin_sliders.h"
#include "skin/controls/skin_static.h"
#include "skin/skin_registry.h"
#include "skin/skin_tool.h"
#include "windows/window_set.h"

wxDEFINE_EVENT(wxEVT_TIME_UPDATE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_VIDEO_SHAPE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_GPS_POSITION, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_MAP_RESIZED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PLAY_NEXT, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PLAY_AGAIN, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_OPEN_SELECTED, wxCommandEvent);

// The menu range takes in every id from ID_EXPORT_RECORDING_GPX to ID_CLEAR_MARKS, so those two
// must stay the lowest and highest of the export entries. Both buttons of a switch share one
// handler, which tells them apart by id.
wxBEGIN_EVENT_TABLE(wxMainFrame, wxSkinFrame)
    EVT_PAINT(wxMainFrame::OnPaint)
    EVT_SIZE(wxMainFrame::OnSize)
    EVT_LEFT_DOWN(wxMainFrame::OnLeftDown)
    EVT_ACTIVATE(wxMainFrame::OnActivate)
    EVT_BUTTON(ID_LIST_OFF, wxMainFrame::OnSwitch)
    EVT_BUTTON(ID_LIST_ON, wxMainFrame::OnSwitch)
    EVT_BUTTON(ID_MAP_OFF, wxMainFrame::OnSwitch)
    EVT_BUTTON(ID_MAP_ON, wxMainFrame::OnSwitch)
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
    EVT_SLIDER(ID_SPEED_GRAPH, wxMainFrame::OnSpeedGraph)
    EVT_BUTTON(ID_MARK_IN, wxMainFrame::OnMarkIn)
    EVT_BUTTON(ID_MARK_OUT, wxMainFrame::OnMarkOut)
    EVT_BUTTON(ID_SAVE_CLIP, wxMainFrame::OnSaveClip)
    EVT_BUTTON(ID_EXPORT, wxMainFrame::OnExportMenu)
    EVT_BUTTON(ID_CANCEL_EXPORT, wxMainFrame::OnCancelExport)
    EVT_MENU_RANGE(ID_EXPORT_RECORDING_GPX, ID_CLEAR_MARKS, wxMainFrame::OnExportEntry)
    EVT_COMMAND(wxID_ANY, wxEVT_PLAY_NEXT, wxMainFrame::OnPlayNext)
    EVT_COMMAND(wxID_ANY, wxEVT_PLAY_AGAIN, wxMainFrame::OnPlayAgain)
    EVT_COMMAND(wxID_ANY, wxEVT_OPEN_SELECTED, wxMainFrame::OnOpenSelected)
    EVT_COMMAND(wxID_ANY, wxEVT_GPS_POSITION, wxMainFrame::OnGpsPosition)
    EVT_COMMAND(wxID_ANY, wxEVT_MAP_RESIZED, wxMainFrame::OnMapResized)
    EVT_COMMAND(wxID_ANY, wxEVT_TIME_UPDATE, wxMainFrame::OnTimeUpdate)
    EVT_COMMAND(wxID_ANY, wxEVT_VIDEO_SHAPE, wxMainFrame::OnVideoShape)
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
    // wxWidgets caches a control's best size; without this call a control given a new picture
    // would keep the size of the one before.
    control->InvalidateBestSize();
    control->SetSize(control->GetBestSize());
}

const wxColour kConsole(61, 61, 61);
const wxColour kField(49, 48, 49);
const wxColour kAccent(138, 255, 51);

}  // namespace

// Makes the drive feed but no engine, timers or export job, unlike the constructor below.
// OpenRecordingAt tests engine_ for that reason.
wxMainFrame::wxMainFrame()
    : currentLatitude_(DEFAULT_LATITUDE), currentLongitude_(DEFAULT_LONGITUDE), driveFeed_(MakeDriveFeed())
{
}

// The callback holds a bare pointer to this window, so the destructor has to drop the feed while
// the window's fields still exist. It can run before Init, hence the test of windows_.
std::unique_ptr<DriveFeed> wxMainFrame::MakeDriveFeed()
{
    return std::make_unique<DriveFeed>([this](const drives::FolderDrives& drives) {
        if (windows_)
            windows_->ShowListDrives(drives);
        DrivesChanged();
    });
}

// Connects the engine, timers and export job to this window. Their callbacks hold this, which
// fixes the order of release in the destructor.
wxMainFrame::wxMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture,
                         const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxSkinFrame(parent, id, title, picture, pos, size, style, name),
      currentLatitude_(DEFAULT_LATITUDE),
      currentLongitude_(DEFAULT_LONGITUDE),
      engine_(std::make_unique<PlaybackEngine>()),
      driveFeed_(MakeDriveFeed())
{
    engine_->SetMessageHandler([](const std::string& text, const std::string& caption) {
        platform::ShowMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption));
    });
    engine_->SetTelemetryHandler([this](const RecordingTelemetry& telemetry) { OnTelemetryPublished(telemetry); });
    // Questions and notices are kept as replaceable functions taking UTF-8 text, and these
    // defaults show the platform's own boxes.
    ask_ = [](const std::string& text, const std::string& caption) {
        return platform::AskYesNo(wxString::FromUTF8(text), wxString::FromUTF8(caption));
    };
    tell_ = [](const std::string& text, const std::string& caption) {
        platform::ShowMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption));
    };
    // The question comes once the open that found the cut has returned.
    engine_->SetCutHandler([this](const std::string& path, const std::string& cutName, const std::string& damage) {
        // The strings are captured by copy, since the references end with the handler's call and
        // the question comes later.
        CallAfter([this, path, cutName, damage] { OfferRepair(path, cutName, damage); });
    });
    driveTrackTimer_ = std::make_unique<wxTimer>(this);
    // Bound by timer id: both timers send their events to this window, and without the id each
    // would set off the other's action too.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowDriveOnMap(); }, driveTrackTimer_->GetId());
    // The job's thread calls this function. CallAfter only queues the call, so the job's reports
    // touch the controls on the GUI thread alone.
    exportJob_ = std::make_unique<ExportJob>([this](std::function<void()> call) { CallAfter(std::move(call)); });
    exportStatusTimer_ = std::make_unique<wxTimer>(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowExportStatus(wxEmptyString, -1); },
         exportStatusTimer_->GetId());
}

wxMainFrame::~wxMainFrame()
{
    // No notification may reach this half-destroyed window: the engine stops
    // and detaches before the fields its callback reads go; the folder's
    // reader stops before the window it reports to; an export that runs is
    // cancelled and leaves nothing.
    exportJob_.reset();
    exportStatusTimer_.reset();
    engine_.reset();
    driveFeed_.reset();
    driveTrackTimer_.reset();
    // Init never ran, so there are no attached windows to hide.
    if (!windows_)
        return;
    for (windows::Attached which : windows::kAttachedWindows) {
        AttachedWindow* window = windows_->Window(which);
        if (window && window->GetFrame())
            window->GetFrame()->Hide();
    }
}

// Loads the skin, creates the controls, then registers them under the skin's names. The frame
// comes back without sizers and not joined to a window set: LayOut and Init do that. It has no
// parent, so it lives until it is destroyed as a top-level window.
wxMainFrame* wxMainFrame::Build(const std::string& programFolder)
{
    wxSkinRegistry* registry = wxSkinRegistry::Get();
    registry->SetMaskPictures(false);
    registry->LoadSkin(wxString::FromUTF8(programFolder + "/skin/skin_main.xml"));

    const wxString title = "ORVANA Q90     ";
    auto* frame = new wxMainFrame(nullptr, wxID_ANY, title, wxImage(), wxDefaultPosition, wxDefaultSize,
                                  wxCAPTION | wxNO_BORDER | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX, title);
    frame->programFolder_ = programFolder;
    PlayerControls& c = frame->controls_;
    frame->SetBackgroundColour(kConsole);
    frame->ShowTitle(false);

    // The player is its parent, so the capture window is destroyed along with it.
    c.captureWindow = new wxCaptureFrame(frame, wxID_ANY, wxEmptyString, wxImage(), wxDefaultPosition,
                                           wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxSIMPLE_BORDER, "wxSkinFrame");

    c.videoPanel = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel");
    c.videoPanel->SetBackgroundColour(*wxBLACK);
    c.videoPanel->Disable();
    // libVLC draws a new display's first picture over its whole window
    // before it letterboxes it: a window of the picture's own shape keeps
    // that picture right.
    c.videoPicture = new wxWindow(c.videoPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "picture");
    c.videoPicture->SetBackgroundColour(*wxBLACK);
    c.videoPicture->Disable();
    // The picture window is no sizer item, so it is fitted again whenever the panel changes size.
    // Skip lets the panel's normal size handling go on.
    c.videoPanel->Bind(wxEVT_SIZE, [frame](wxSizeEvent& event) {
        event.Skip();
        frame->LayOutPicture();
    });

    // Play and pause are two buttons with one id, of which one is shown at a time. A click on
    // either reaches OnPlayPause, which goes by the engine's state and not by the button. The two
    // play mode buttons work the same way.
    c.btnPause = MakeButton(frame, ID_PLAY_PAUSE);
    c.btnPause->Hide();
    c.btnPlay = MakeButton(frame, ID_PLAY_PAUSE);
    c.btnStop = MakeButton(frame, ID_STOP);
    c.btnNext = MakeButton(frame, ID_NEXT);
    c.btnPrevious = MakeButton(frame, ID_PREVIOUS);
    c.btnListOff = MakeButton(frame, ID_LIST_OFF);
    c.btnListOn = MakeButton(frame, ID_LIST_ON);
    c.btnMapOff = MakeButton(frame, ID_MAP_OFF);
    c.btnMapOn = MakeButton(frame, ID_MAP_ON);
    c.btnPlayMode = MakeButton(frame, ID_PLAY_MODE);
    c.btnRepeatMode = MakeButton(frame, ID_PLAY_MODE);
    c.btnRepeatMode->Hide();
    c.btnFaster = MakeButton(frame, ID_FASTER);
    c.btnSlower = MakeButton(frame, ID_SLOWER);
    c.txtFilename = MakeText(frame, kField, wxColour(194, 193, 194));
    c.txtElapsed = MakeText(frame, kConsole, kAccent);
    c.txtTotal = MakeText(frame, kConsole, *wxWHITE);
    c.txtVolume = MakeText(frame, kConsole, *wxWHITE);
    c.txtSpeed = MakeText(frame, kConsole, *wxWHITE);
    c.txtSpeed->SetLabel("1.0");
    c.txtSpeed->SetFont(wxFont(13, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    c.slnProgress = MakeSlider(frame, ID_PROGRESS);
    c.slnVolume = MakeSlider(frame, ID_VOLUME);
    c.imgTitle = MakePicture(frame);
    c.imgVolume = MakePicture(frame);
    c.imgFilename = MakePicture(frame);
    c.imgSize = MakePicture(frame);
    c.imgSpeed = MakePicture(frame);

    // The pause and repeat buttons are missing from the registrations below, so their pictures are
    // loaded here by path.
    c.btnPause->SetNormalImage(wxSkinTool::LoadSkinImagePlain("/skin/main/viewer_main_pause_off.png"));
    c.btnPause->SetOverImage(wxSkinTool::LoadSkinImagePlain("/skin/main/viewer_main_pause_on.png"));
    c.btnRepeatMode->SetNormalImage(
        wxSkinTool::LoadSkinImagePlain("/skin/main/viewer_main_mode_playplay_click.png"));
    SetPicture(c.imgTitle, wxSkinTool::LoadSkinImagePlain("/skin/main/viewer_main_top_title.png"));
    c.imgTitle->Disable();
    SetPicture(c.imgVolume, wxSkinTool::LoadSkinImage("/skin/main/viewer_main_low_vol_text.png"));
    SetPicture(c.imgFilename, wxSkinTool::LoadSkinImage("/skin/main/viewer_main_top_filename_icon.png"));
    SetPicture(c.imgSize, wxSkinTool::LoadSkinImage("/skin/main/viewer_main_windows_size_icon.png"));
    SetPicture(c.imgSpeed, wxSkinTool::LoadSkinImage("/skin/main/viewer_main_low_speed_text.png"));

    c.btnCapture = MakeButton(frame, ID_CAPTURE);
    c.btnExpand = MakeButton(frame, ID_EXPAND);
    c.btnMarkIn = MakeButton(frame, ID_MARK_IN);
    c.btnMarkOut = MakeButton(frame, ID_MARK_OUT);
    c.btnClip = MakeButton(frame, ID_SAVE_CLIP);
    c.btnExport = MakeButton(frame, ID_EXPORT);
    // Shown while an export runs; placed by Relayout.
    c.btnCancelExport = MakeButton(frame, ID_CANCEL_EXPORT);
    c.gaugeExport = new wxSkinGauge(frame, wxID_ANY, 1000, wxDefaultPosition, wxSize(44, 8), kControlStyle);
    c.txtExport = new wxStaticText(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   kControlStyle | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE, "wxSkinStaticText");
    c.txtExport->SetBackgroundColour(kConsole);
    c.txtExport->SetForegroundColour(wxColour(194, 193, 194));
    // The export's line and gauge show while there is something to tell.
    // The gauge's pictures are loaded by fixed names and it is not left to
    // the skin: skinned and registered, it took the window's keys from it
    // whenever no window manager hands the focus over.
    c.txtExport->Hide();
    c.gaugeExport->Hide();
    c.gaugeExport->SetNormalImage(wxSkinTool::LoadSkinImagePlain("/skin/main/gauge_export_back.png"));
    c.gaugeExport->SetPressedImage(wxSkinTool::LoadSkinImagePlain("/skin/main/gauge_export_fill.png"));
    c.slnProgress->SetMarkColour(wxColour(255, 176, 32));

    // Placed by Relayout, right-aligned in a fixed width.
    c.txtRoadSpeed = new wxStaticText(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                      kControlStyle | wxALIGN_RIGHT | wxST_NO_AUTORESIZE, "wxSkinStaticText");
    c.txtRoadSpeed->SetBackgroundColour(kConsole);
    c.txtRoadSpeed->SetForegroundColour(*wxWHITE);
    c.txtRoadSpeed->SetFont(c.txtRoadSpeed->GetFont().Bold());
    c.graphSpeed = new wxSkinSpeedGraph(frame, ID_SPEED_GRAPH, wxDefaultPosition, wxDefaultSize, kControlStyle);
    // Read before the first road speed text is set further down, which is written in this unit.
    frame->roadSpeed_.unit = player::LoadSpeedUnit();

    // Pairs the skin's names with the controls. The names do not always say which control is
    // meant: "btn_pause" goes to the stop button, and "btn_re" to the previous button. A name
    // changed here must still match the one in the skin.
    const std::pair<const char*, wxWindow*> registrations[] = {
        {"PlayerFrame", frame},
        {"CaptureFrame", c.captureWindow},
        {"videoplayer", c.videoPanel},
        {"btn_capture", c.btnCapture},
        {"btn_expand", c.btnExpand},
        {"btn_play", c.btnPlay},
        {"btn_pause", c.btnStop},
        {"btn_next", c.btnNext},
        {"btn_re", c.btnPrevious},
        {"btn_list_off", c.btnListOff},
        {"btn_list_on", c.btnListOn},
        {"btn_map_off", c.btnMapOff},
        {"btn_map_on", c.btnMapOn},
        {"btn_mode_play", c.btnPlayMode},
        {"btn_speed_minus", c.btnSlower},
        {"btn_speed_plus", c.btnFaster},
        {"sln_main_loading", c.slnProgress},
        {"sln_volume", c.slnVolume},
        {"img_volume", c.imgVolume},
        {"img_filename", c.imgFilename},
        {"img_title", c.imgTitle},
        {"txt_filename", c.txtFilename},
        {"btxt_play_hour", c.txtElapsed},
        {"btxt_tot_hour", c.txtTotal},
        {"btxt_volume", c.txtVolume},
        {"sln_speed_graph", c.graphSpeed},
        {"btn_mark_in", c.btnMarkIn},
        {"btn_mark_out", c.btnMarkOut},
        {"btn_clip", c.btnClip},
        {"btn_export", c.btnExport},
        {"btn_cancel_export", c.btnCancelExport},
    };
    for (const auto& [name, window] : registrations)
        registry->RegisterWindow(name, window);

    c.txtFilename->SetLabel(" ");
    c.txtElapsed->SetLabel("00:00:00");
    c.txtTotal->SetLabel("/00:00:00");
    // Stands only until Init writes the engine's volume to this label and to the slider.
    c.txtVolume->SetLabel("34");
    c.txtRoadSpeed->SetLabel(wxString::FromUTF8(player::SpeedText(-1, frame->roadSpeed_.unit)));
    c.slnProgress->SetRange(1);
    c.slnProgress->SetValue(0);
    c.slnProgress->SetFillColour(kAccent);
    c.slnVolume->SetRange(100);
    c.slnVolume->SetValue(0);
    c.slnVolume->SetFillColour(kAccent);
    return frame;
}

// Puts the main controls into two sizers, one for the client area and one for the bottom bar. The
// list and map switches, both sliders, the volume number and the pause button are in neither:
// Relayout places them from the positions reached here. Needs the controls that Build has made.
void wxMainFrame::LayOut()
{
    const PlayerControls& c = controls_;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(c.btnMarkIn, 0, 0, 0);
    top->Add(c.btnMarkOut, 0, wxLEFT, 3);
    top->Add(c.btnClip, 0, wxLEFT, 3);
    top->Add(c.btnExport, 0, wxLEFT, 3);
    top->Add(c.btnExpand, 0, wxLEFT, 16);
    top->Add(c.btnCapture, 0, wxLEFT | wxBOTTOM, 5);

    auto* client = new wxBoxSizer(wxVERTICAL);
    client->Add(2, 2);
    client->Add(top, 0, wxALIGN_RIGHT | wxRIGHT, 2);
    // The only item with a stretch factor, so the video takes all the height the button row
    // leaves.
    client->Add(c.videoPanel, 1, wxEXPAND | wxALL, 1);

    // The rows overlap through negative spacers: controls of different rows
    // share one visual line.
    auto* bar = new OverlapSizer;
    bar->Add(30, 30);

    auto* rowB = new wxBoxSizer(wxHORIZONTAL);
    rowB->Add(25, 25);
    rowB->Add(c.btnStop, 0, 0, 0);
    rowB->Add(c.btnPlay, 0, wxLEFT | wxBOTTOM, 5);
    bar->Add(rowB, 0, wxTOP, 2);
    // Pulls the next row 45 pixels up, onto the line of the stop and play buttons. Each negative
    // spacer below does this for the row after it, so changing the height of one row shifts all
    // those that follow.
    bar->Add(-45, -45);

    auto* rowC = new wxBoxSizer(wxHORIZONTAL);
    rowC->Add(c.btnPrevious, 0, wxRIGHT | wxBOTTOM, 5);
    rowC->Add(c.btnNext, 0, wxRIGHT | wxBOTTOM, 5);
    rowC->Add(25, 25);
    bar->Add(rowC, 0, wxALIGN_RIGHT | wxTOP, 2);
    bar->Add(-10, -10);

    auto* rowD = new wxBoxSizer(wxHORIZONTAL);
    rowD->Add(c.txtElapsed, 0, wxRIGHT | wxBOTTOM, 2);
    rowD->Add(c.txtTotal, 0, wxRIGHT | wxBOTTOM, 15);
    // The three spacers keep 110 pixels free to the right of the total time, because the row is
    // aligned right.
    rowD->Add(50, 50);
    rowD->Add(50, 50);
    rowD->Add(10, 10);
    bar->Add(rowD, 0, wxALIGN_RIGHT | wxTOP, 2);
    bar->Add(-25, -25);

    auto* rowE = new wxBoxSizer(wxHORIZONTAL);
    // Four spacers of 20 pixels set the volume picture in by 80 from the left, plus its own border
    // of 2.
    for (int i = 0; i < 4; ++i)
        rowE->Add(20, 20);
    rowE->Add(c.imgVolume, 0, wxLEFT | wxBOTTOM, 2);
    bar->Add(rowE, 0, wxTOP, 2);
    bar->Add(-35, -35);

    auto* rowF = new wxBoxSizer(wxHORIZONTAL);
    rowF->Add(c.imgSpeed, 0, wxLEFT | wxBOTTOM, 2);
    rowF->Add(10, 10);
    rowF->Add(c.btnFaster, 0, wxLEFT | wxBOTTOM, 2);
    rowF->Add(15, 15);
    rowF->Add(20, 20);
    rowF->Add(c.btnSlower, 0, wxLEFT | wxBOTTOM, 2);
    rowF->Add(25, 25);
    rowF->Add(10, 10);
    rowF->Add(10, 10);
    rowF->Add(c.btnPlayMode, 0, wxLEFT | wxBOTTOM, 2);
    rowF->Add(30, 30);
    rowF->Add(c.imgSize, 0, wxLEFT | wxBOTTOM, 2);
    bar->Add(rowF, 0, wxALIGN_RIGHT | wxTOP, 2);
    bar->Add(-28, -28);

    auto* rowG = new wxBoxSizer(wxHORIZONTAL);
    rowG->Add(c.txtSpeed, 0, wxLEFT, 2);
    // Right-aligned as well: 4 x 30 + 25 leaves 145 pixels between the speed number and the right
    // edge. That number sits over the row of speed buttons and has to move with them.
    for (int i = 0; i < 4; ++i)
        rowG->Add(30, 30);
    rowG->Add(25, 25);
    bar->Add(rowG, 0, wxALIGN_RIGHT | wxTOP, 2);
    bar->Add(-6, -6);

    // A sizer that is refused still belongs to this method and would leak if it were not deleted.
    if (!SetClientSizer(client))
        delete client;
    if (!SetBottomSizer(bar))
        delete bar;
    Layout();
}

// Places the controls that the sizers do not hold. The order matters: each step reads the position
// set by the one before, from stop to play to progress slider, and from volume picture to slider
// to number. It can be run again at any time and does nothing before Init.
void wxMainFrame::Relayout()
{
    if (!windows_)
        return;
    const PlayerControls& c = controls_;
    const int H = GetSize().y;
    // Measured from the bottom edge: in a frame 600 high, a button 30 high lands at y = 542.
    c.btnListOff->Move(5, H - c.btnListOff->GetSize().y - 28);
    c.btnMapOff->Move(40, H - c.btnMapOff->GetSize().y - 28);
    c.btnListOn->Move(c.btnListOff->GetPosition());
    c.btnMapOn->Move(c.btnMapOff->GetPosition());

    const wxPoint stop = c.btnStop->GetPosition();
    // Play and pause get the same place, so that changing one for the other does not make the
    // button jump.
    c.btnPlay->Move(stop.x + 50, stop.y);
    c.btnPause->Move(stop.x + 50, stop.y);
    const wxPoint play = c.btnPlay->GetPosition();
    // With stop at 25, 500 play comes to 75, 500 and the slider to 130, 515.
    c.slnProgress->Move(play.x + 55, play.y + 15);
    const wxPoint volume = c.imgVolume->GetPosition();
    c.slnVolume->Move(volume.x + 40, volume.y + 15);
    const wxPoint volumeSlider = c.slnVolume->GetPosition();
    c.txtVolume->Move(volumeSlider.x + 110, volumeSlider.y - 2);

    // The slider fills the room between the play and previous buttons. In a window too narrow for
    // that the width is not positive, and the slider keeps its last size.
    const int width = player::ProgressWidth(c.btnPrevious->GetPosition().x, play.x, c.btnPlay->GetSize().x);
    if (width > 0)
        c.slnProgress->SetSize(width, c.slnProgress->GetSize().y);

    const std::string shown = platform::FileNameForDisplay(currentName_);
    // Cut from the full name each time, so a name shortened in a narrow window grows back when the
    // window widens.
    c.txtFilename->SetLabel(wxString::FromUTF8(player::CutName(shown, c.btnMarkIn->GetPosition().x, 8)));
    PlaceRoadSpeed();
    PlaceExportStatus();
}

// Joins the finished window to its set and to the engine. windows_ is set first, because
// BindVideoPanel and other methods do nothing while it is null. The set is only pointed to, so it
// must outlive this window.
void wxMainFrame::Init(WindowSet& windows)
{
    mediaLength_ = 0;
    windows_ = &windows;
    windows.SetPlayer(this);
    // Each "on" switch shares its "off" switch's place: shown (as the skin
    // leaves every button), it would cover it.
    for (windows::Attached which : windows::kAttachedWindows)
        ShowSwitch(which, windows.IsOn(which));
    // The engine's volume is the true one, and both the slider and the number are taken from it.
    const int volume = engine_->GetVolume();
    controls_.slnVolume->SetValue(volume);
    controls_.txtVolume->SetLabel(wxString::Format("%d", volume));
    engine_->AttachEvents(&wxMainFrame::OnVlcEvent, this);
    BindVideoPanel();
    InitCaptureFolder();
    PlaceExportStatus();
}

// Gives the engine the native window to draw in. The handle is 0 before Init and may still be 0
// after it, so the method can be called again; remembering the bound window keeps the same one
// from being set twice.
void wxMainFrame::BindVideoPanel()
{
    const platform::NativeWindowHandle window = windows_ ? platform::NativeVideoWindow(controls_.videoPicture) : 0;
    if (window && window != boundVideoWindow_) {
        engine_->SetVideoWindow(window);
        boundVideoWindow_ = window;
    }
}

// Scans the folder and starts the background reading of its recordings. Each name leads to the
// next one in the scanner's order, and a folder without recordings gives a null first name, so the
// reader starts with an empty list.
void wxMainFrame::SetFolder(const std::string& folder)
{
    folder_ = folder;
    scanner_.Scan(folder);
    std::vector<std::string> names;
    for (const char* name = scanner_.GetFirstName(); name; name = scanner_.GetNextName(name))
        names.emplace_back(name);
    // Held: the recording opened next comes first.
    driveFeed_->Start(folder, std::move(names), true);
}

// ---- a place on the map's track ----

void wxMainFrame::OpenRecordingAt(const std::string& name, std::int64_t playMs)
{
    // A name of the folder's own, nothing that leads elsewhere.
    if (!engine_ || name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
        folder_.empty())
        return;
    // A time before the start means the start.
    if (playMs < 0)
        playMs = 0;
    const int state = engine_->GetState();
    // The recording is already up, so it is not opened again. An older waiting seek is dropped
    // first, or it would move playback once more at a later time update.
    if (name == currentName_ && (state == STATE_PLAYING || state == STATE_PAUSED)) {
        pendingSeekName_.clear();
        SeekToPlayTime(playMs);
        return;
    }
    // The seek waits for the first time update of the opened recording:
    // libVLC takes no time before it plays. Opening any other recording
    // meanwhile drops it (the name no longer matches).
    pendingSeekName_ = name;
    // Name and time are stored before the open, so they are in place for the first update that
    // follows it.
    pendingSeekMs_ = playMs;
    // Bound once for the life of the window: every further Bind would add another call of the
    // handler per update.
    if (!pendingSeekBound_) {
        Bind(wxEVT_TIME_UPDATE, &wxMainFrame::OnTimeForPendingSeek, this);
        pendingSeekBound_ = true;
    }
    OpenRecording(folder_ + platform::kPathSeparator + name, name);
}

// Carries out the waiting seek at the first time update that finds the right recording playing or
// paused with a known length. Until then it leaves the request in place and tries again at the
// next update.
void wxMainFrame::OnTimeForPendingSeek(wxCommandEvent& event)
{
    // Handlers added with Bind run before the event table, so without Skip OnTimeUpdate would no
    // longer see these events.
    event.Skip();
    if (pendingSeekName_.empty())
        return;
    // Another recording was opened meanwhile, and the time was not meant for that one.
    if (pendingSeekName_ != currentName_) {
        pendingSeekName_.clear();
        return;
    }
    const int state = engine_->GetState();
    if (state != STATE_PLAYING && state != STATE_PAUSED)
        return;
    // A length of 0 means not known yet. A transport stream may pass on either its own duration or
    // the engine's length, any other kind needs the engine's length.
    const bool known = engine_->GetKind() == KIND_TS ? engine_->GetStreamDuration() > 0 || engine_->GetLength() > 0
                                                     : engine_->GetLength() > 0;
    if (!known)
        return;
    // Cleared before the seek, because SeekToPlayTime posts another time update, which would come
    // back here and seek again.
    pendingSeekName_.clear();
    SeekToPlayTime(pendingSeekMs_);
}

void wxMainFrame::SeekToPlayTime(std::int64_t playMs)
{
    // A transport stream seeks by position, as its slider does.
    const int duration = engine_->GetKind() == KIND_TS ? engine_->GetStreamDuration() : 0;
    if (duration > 0) {
        // The position is a share of the duration: 30000 of 120000 ms gives 0.25. The cast keeps
        // this from being a whole-number division, which would give 0.
        const double position = static_cast<double>(playMs) / duration;
        engine_->SetPosition(static_cast<float>(position < 0 ? 0 : position > 1 ? 1 : position));
    } else {
        // Also the way for a transport stream whose duration is not known. A time past the end is
        // cut to the length; with the length unknown it goes to the engine as it is.
        const std::int64_t length = engine_->GetLength();
        engine_->SetTime(length > 0 && playMs > length ? length : playMs);
    }
    // Lets the time display follow the seek without waiting for the engine's next report.
    Post(wxEVT_TIME_UPDATE);
}

void wxMainFrame::GetCurrentPosition(double* latitude, double* longitude) const
{
    // Both values are read under one lock, so a writer that holds it cannot change one between the
    // two reads.
    std::lock_guard<std::mutex> lock(positionMutex_);
    *latitude = currentLatitude_;
    *longitude = currentLongitude_;
}

// The event is copied into this window's queue and handled from the event loop, so its handlers
// run after the caller has gone on.
void wxMainFrame::Post(wxEventType type)
{
    wxCommandEvent event(type, 0);
    AddPendingEvent(event);
}

// ---- layout and the window set ----

void wxMainFrame::OnPaint(wxPaintEvent& event)
{
    // The first paint after Init places the free controls once; later changes come through the
    // size handlers.
    if (!laidOut_ && windows_) {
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

// A click on the player brings the whole set to the front. Skip passes the click on, so the
// frame's own mouse handling still gets it.
void wxMainFrame::OnLeftDown(wxMouseEvent& event)
{
    if (windows_)
        windows_->RaiseAll();
    event.Skip();
}

void wxMainFrame::OnActivate(wxActivateEvent& event)
{
    // The set is told only when no window of the program holds the focus; if one does, the focus
    // stays where it is.
    if (event.GetActive() && windows_ && !wxWindow::FindFocus())
        windows_->Activated(windows::SetWindow::Player);
    event.Skip();
}

void wxMainFrame::OnFrameMoving(wxPoint& pos, wxPoint&)
{
    if (windows_)
        windows_->PlayerMoving(pos);
}

void wxMainFrame::OnMaximizeChanged(bool maximized)
{
    if (windows_)
        windows_->MaximizeChanged(windows::SetWindow::Player, maximized);
}

// The "on" button shows while the window is off and the other way round: each button stands for
// what a click will do. They share one place, so exactly one may be visible.
void wxMainFrame::ShowSwitch(windows::Attached which, bool on)
{
    const bool list = which == windows::Attached::List;
    wxSkinButton* onButton = list ? controls_.btnListOn : controls_.btnMapOn;
    wxSkinButton* offButton = list ? controls_.btnListOff : controls_.btnMapOff;
    onButton->Show(!on);
    offButton->Show(on);
}

// The id carries two answers: which window is meant and whether it is to be shown. The buttons are
// not changed here, the request goes to the window set.
void wxMainFrame::OnSwitch(wxCommandEvent& event)
{
    if (!windows_)
        return;
    const int id = event.GetId();
    const windows::Attached which =
        id == ID_LIST_OFF || id == ID_LIST_ON ? windows::Attached::List : windows::Attached::Map;
    windows_->Switch(which, id == ID_LIST_ON || id == ID_MAP_ON);
}

// ---- transport ----

void wxMainFrame::OnPlayPause(wxCommandEvent&)
{
    // A stopped or ended recording is opened anew from its path, while a paused one goes on where
    // it is. In any other state, such as while a recording is still opening, the click does
    // nothing.
    switch (engine_->GetState()) {
    case STATE_STOPPED:
    case STATE_ENDED:
        // Before the first recording there is no name or path, and play has nothing to open.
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
    controls_.btnPlay->Show();
    controls_.btnPause->Hide();
}

void wxMainFrame::ShowPauseButton()
{
    controls_.btnPlay->Hide();
    // The pause button is in no sizer, so it takes over the play button's current place and size
    // each time it is shown.
    controls_.btnPause->SetSize(controls_.btnPlay->GetRect());
    controls_.btnPause->Show();
}

void wxMainFrame::OnStop(wxCommandEvent&)
{
    engine_->Stop();
    ShowPlayButton();
    // Asks for a display refresh after the stop, through the same path as a seek.
    Post(wxEVT_TIME_UPDATE);
}

// Changes between the two play modes and shows the button that belongs to the new one.
void wxMainFrame::OnPlayMode(wxCommandEvent&)
{
    if (!playMode_) {
        playMode_ = true;
        // Like the pause button, the repeat button is in no sizer and copies the rectangle of the
        // one it replaces, before that one is hidden.
        controls_.btnRepeatMode->SetSize(controls_.btnPlayMode->GetRect());
        controls_.btnRepeatMode->Show();
        controls_.btnPlayMode->Hide();
    } else {
        playMode_ = false;
        controls_.btnRepeatMode->Hide();
        controls_.btnPlayMode->Show();
    }
}
