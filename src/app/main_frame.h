#pragma once
// The player window: the video panel libVLC draws into, the transport and
// capture buttons, the sliders and read-outs around it, and the playback
// logic driven by libVLC's notifications.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/timer.h>

#include "app/clip_rules.h"
#include "app/drive_feed.h"
#include "app/export_job.h"
#include "app/player_events.h"
#include "app/player_rules.h"
#include "app/player_speed.h"
#include "playback/playback_engine.h"
#include "recordings/file_scanner.h"
#include "skin/frames/skin_frame.h"
#include "windows/window_links.h"

class WindowSet;
class wxCaptureFrame;
class wxSkinButton;
class wxSkinFilledSlider;
class wxSkinGauge;
class wxSkinSpeedGraph;
class wxSkinImage;
class wxStaticText;

// Window ids of the player's controls.
enum : int {
    ID_CAPTURE = 201,
    ID_EXPAND = 202,
    ID_PLAY_PAUSE = 203,
    ID_STOP = 204,
    ID_NEXT = 205,
    ID_PREVIOUS = 206,
    ID_LIST_OFF = 207,
    ID_LIST_ON = 208,
    ID_MAP_OFF = 209,
    ID_MAP_ON = 210,
    ID_PLAY_MODE = 211,
    ID_FASTER = 212,
    ID_SLOWER = 213,
    ID_MARK_IN = 214,
    ID_MARK_OUT = 215,
    ID_SAVE_CLIP = 216,
    ID_EXPORT = 217,
    ID_CANCEL_EXPORT = 218,
    // The export menu's entries.
    ID_EXPORT_RECORDING_GPX = 230,
    ID_EXPORT_RECORDING_KML = 231,
    ID_EXPORT_RECORDING_CSV = 232,
    ID_EXPORT_DRIVE_GPX = 233,
    ID_EXPORT_DRIVE_KML = 234,
    ID_EXPORT_DRIVE_CSV = 235,
    ID_EXPORT_EVIDENCE = 236,
    ID_CLEAR_MARKS = 237,
    ID_PROGRESS = 401,
    ID_VOLUME = 402,
    ID_SPEED_GRAPH = 403,
};

class wxKeyEvent;

player::Shortcut ShortcutOfKeyEvent(const wxKeyEvent& event);

// libVLC's player states as the engine reports them.
enum : int { STATE_PLAYING = 3, STATE_PAUSED = 4, STATE_STOPPED = 5, STATE_ENDED = 6 };

// The player window's controls, made by its Build: the capture window, the
// video panel libVLC draws into, the five pictures, the fifteen buttons,
// the two sliders and the five texts.
struct PlayerControls {
    wxCaptureFrame* captureWindow = nullptr;
    wxWindow* videoPanel = nullptr;
    // Inside the panel, at the picture's shape: libVLC draws into it.
    wxWindow* videoPicture = nullptr;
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
    // The car's speed beside the clock, and its graph over the recording.
    wxStaticText* txtRoadSpeed = nullptr;
    wxSkinSpeedGraph* graphSpeed = nullptr;
    // Keeping a span: its marks, the clip, the export menu; and the export
    // that runs: what it does, how far, the button that stops it.
    wxSkinButton* btnMarkIn = nullptr;
    wxSkinButton* btnMarkOut = nullptr;
    wxSkinButton* btnClip = nullptr;
    wxSkinButton* btnExport = nullptr;
    wxSkinButton* btnCancelExport = nullptr;
    wxSkinGauge* gaugeExport = nullptr;
    wxStaticText* txtExport = nullptr;
};

class wxMainFrame : public wxSkinFrame, public PlayerLink {
public:
    wxMainFrame();
    wxMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture = wxImage(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);
    ~wxMainFrame() override;

    // Builds the player window, its capture window, video panel and
    // controls and registers them with the skin registry.
    static wxMainFrame* Build(const std::string& programFolder);
    // The sizer layout, once, after the skin is applied.
    void LayOut();
    const PlayerControls& Controls() const { return controls_; }

    // Joins the window set once every window exists: volume, the engine's
    // notifications and video output, the capture folder. The video panel
    // must be realized (shown) by now.
    void Init(WindowSet& windows);
    // The keyboard shortcuts, taken by the window and by `others` (the list
    // and map windows); Escape by the capture window too.
    void TakeShortcutsOf(const std::vector<wxTopLevelWindow*>& others);

    void OpenRecording(const std::string& path, const std::string& name) override;
    void OpenRecordingAt(const std::string& name, std::int64_t playMs) override;
    void SetFolder(const std::string& folder) override;
    void SetSelectedName(const std::string& name) override { selectedName_ = name; }
    void PostOpenSelected() override { Post(wxEVT_OPEN_SELECTED); }
    void ShowSwitch(windows::Attached which, bool on) override;
    void SetMapViewSize(int width, int height) { mapViewWidth_ = width; mapViewHeight_ = height; }
    void MapResized(int width, int height) override
    {
        SetMapViewSize(width, height);
        Post(wxEVT_MAP_RESIZED);
        Post(wxEVT_GPS_POSITION);
    }
    // Read and written by the recordings list when a row is opened.
    std::uint64_t& LastListOpenTick() override { return lastListOpenTick_; }
    wxTopLevelWindow* GetFrame() override { return this; }
    const FileScanner& GetScanner() const override { return scanner_; }
    // The folder's recordings as they are read in the background, and the
    // drives they make.
    const drives::FolderDrives* GetDrives() const override { return driveFeed_ ? &driveFeed_->Drives() : nullptr; }
    DriveFeed& GetDriveFeed() { return *driveFeed_; }

    // The span to keep (player_export.cpp).
    const player::Mark& GetMarkIn() const { return markIn_; }
    const player::Mark& GetMarkOut() const { return markOut_; }
    void SetMark(bool in);
    void ClearMarks();
    // Starts the export of a menu entry or of the clip button; false when
    // another runs or there is nothing to export (the status line says why).
    bool StartExport(int id);
    bool IsExporting() const { return exportJob_ && exportJob_->Running(); }
    // What the status line beside the volume says, and the last export's
    // output (a file or a folder; empty after a failure).
    wxString GetExportStatus() const;
    const std::string& GetLastExportPath() const { return lastExportPath_; }
    // `_Orvana/clips/`, `_Orvana/tracks/`, `_Orvana/evidence/` below the
    // pictures folder (ending in the separator).
    std::string ExportFolder(const char* what) const;

    // Repairs a copy of a cut recording into the capture folder on the
    // export's thread; the copy then plays and the user is told what was
    // recovered. False when another export runs.
    bool StartRepair(const std::string& path, const std::string& name);
    // The questions and messages of the repair: modal boxes, unless a test
    // answers them.
    using Ask = std::function<bool(const std::string& text, const std::string& caption)>;
    using Tell = std::function<void(const std::string& text, const std::string& caption)>;
    void SetDialogs(Ask ask, Tell tell)
    {
        ask_ = std::move(ask);
        tell_ = std::move(tell);
    }

    // Does what the shortcut's button or slider does; false for a key that
    // means nothing now (the key then goes on to the focused control).
    bool HandleShortcut(player::Shortcut shortcut);

    bool IsSteppable(const char* name) const;
    void PlayNextRecording();
    void PlayPreviousRecording();
    void UpdateSpeedText();
    void ShowPlayButton();
    void ShowPauseButton();
    void Relayout();

    PlaybackEngine* GetEngine() { return engine_.get(); }
    const std::string& GetCurrentName() const { return currentName_; }
    const std::string& GetCurrentPath() const { return currentPath_; }
    const std::string& GetFolder() const override { return folder_; }
    const std::string& GetCaptureFolder() const { return captureFolder_; }
    bool GetPlayMode() const { return playMode_; }
    player::SpeedUnit GetSpeedUnit() const { return roadSpeed_.unit; }
    // The position last meant for the map (ddmm.mmmm).
    void GetCurrentPosition(double* latitude, double* longitude) const;

    void OnFrameMoving(wxPoint& pos, wxPoint& dragOffset) override;
    void OnFrameResized() override;
    void OnMaximizeChanged(bool maximized) override;

private:
    static void OnVlcEvent(const libvlc_event_t* event, void* userData);
    void OnTelemetryPublished(const RecordingTelemetry& telemetry);
    void Post(wxEventType type);
    void InitCaptureFolder();
    std::unique_ptr<DriveFeed> MakeDriveFeed();

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnSwitch(wxCommandEvent& event);
    void OnExpand(wxCommandEvent& event);
    void OnCapture(wxCommandEvent& event);
    void OnSpeedUp(wxCommandEvent& event);
    void OnSpeedDown(wxCommandEvent& event);
    void OnPlayPause(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnPrevious(wxCommandEvent& event);
    void OnPlayMode(wxCommandEvent& event);
    void OnSeek(wxCommandEvent& event);
    void OnVolume(wxCommandEvent& event);
    void OnPlayNext(wxCommandEvent& event);
    void OnPlayAgain(wxCommandEvent& event);
    void OnOpenSelected(wxCommandEvent& event);
    void OnGpsPosition(wxCommandEvent& event);
    void OnMapResized(wxCommandEvent& event);
    void OnTimeUpdate(wxCommandEvent& event);
    void OnVideoShape(wxCommandEvent& event);
    void LayOutPicture();
    void BindVideoPanel();
    // The seek keys: a step back or forward from the playing time.
    void SeekBy(std::int64_t stepMs);
    // OpenRecordingAt's seek, once the recording it opened plays.
    void SeekToPlayTime(std::int64_t playMs);
    void OnTimeForPendingSeek(wxCommandEvent& event);
    std::string pendingSeekName_;
    std::int64_t pendingSeekMs_ = -1;
    bool pendingSeekBound_ = false;
    // The playing drive's track on the map (player_drive.cpp).
    void DrivesChanged();
    void ShowDriveOnMap();
    std::unique_ptr<wxTimer> driveTrackTimer_;
    // What was sent last: the read, drive, its first name and its counts.
    std::string driveTrackKey_;
    // The speed read-out and graph (player_speed.cpp).
    void TrackRecording();
    void UpdateRoadSpeed(const player::ClockReading& clock);
    void PlaceRoadSpeed();
    void OnSpeedGraph(wxCommandEvent& event);
    // Marks, clips and exports (player_export.cpp).
    void OnMarkIn(wxCommandEvent& event);
    void OnMarkOut(wxCommandEvent& event);
    void OnSaveClip(wxCommandEvent& event);
    void OnExportMenu(wxCommandEvent& event);
    void OnExportEntry(wxCommandEvent& event);
    void OnCancelExport(wxCommandEvent& event);
    void UpdateMarks();
    void PlaceExportStatus();
    void ShowExportStatus(const wxString& text, double share);
    // Starts `work` on the export's thread with its progress as "TITLE 42%";
    // `then` runs on this thread after the status line tells the end.
    bool RunExport(const wxString& title, ExportJob::Work work,
                   std::function<void(const ExportJob::Outcome&)> then = {});
    // A recording the camera never finished (player_repair.cpp): the
    // question, and the repair of a copy.
    void OfferRepair(const std::string& path, const std::string& name, const std::string& damage);
    Ask ask_;
    Tell tell_;
    std::vector<std::string> FolderNames() const;
    player::Mark markIn_;
    player::Mark markOut_;
    std::unique_ptr<ExportJob> exportJob_;
    std::unique_ptr<wxTimer> exportStatusTimer_;
    std::string lastExportPath_;
    // The clock as the player shows it now, and as it showed it last.
    player::ClockReading ReadClock() const;
    player::ClockReading lastClock_;

    bool laidOut_ = false;
    // Read by libVLC's event thread too.
    std::atomic<bool> playMode_{false};
    std::atomic<int> lastGpsIndex_{-1};
    // The record the clock picked last, for the speed read-out; -1 for none.
    std::atomic<int> speedRecord_{-1};
    PlayerSpeedTrack roadSpeed_;
    std::string captureFolder_;
    std::int64_t mediaLength_ = 0;
    // The video panel's window as libVLC last got it.
    platform::NativeWindowHandle boundVideoWindow_ = 0;
    player::Debounce navigation_;
    player::Debounce capture_;
    std::string currentName_;
    std::string currentPath_;
    std::string selectedName_;
    PlayerControls controls_;
    std::string programFolder_;
    // The set Init joined: the handlers act only from then on.
    WindowSet* windows_ = nullptr;
    // Whether the video has played for kMapAfterPlayedMs (its first
    // pictures are on the screen), once in the session.
    bool videoShown_ = false;
    static constexpr std::int64_t kMapAfterPlayedMs = 300;
    // The playing picture's pixel size and pixel aspect, once known; kept
    // from one recording to the next (a card's recordings share a shape).
    unsigned pictureWidth_ = 0, pictureHeight_ = 0, pictureAspectNum_ = 1, pictureAspectDen_ = 1;
    std::uint64_t lastListOpenTick_ = 0;
    int mapViewWidth_ = 0;
    int mapViewHeight_ = 0;

    // Written by libVLC's event thread, read on the GUI thread.
    mutable std::mutex positionMutex_;
    double currentLatitude_;
    double currentLongitude_;

    std::unique_ptr<PlaybackEngine> engine_;
    FileScanner scanner_;
    std::string folder_;
    // Reads the folder's recordings on a thread of its own; its results
    // reach the window set on the GUI thread.
    std::unique_ptr<DriveFeed> driveFeed_;

    wxDECLARE_EVENT_TABLE();
};
