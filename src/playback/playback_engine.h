#pragma once
// The playback engine: one libVLC instance and media player, the video
// output bound to a native child window, and the telemetry of the open
// recording.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <vlc/vlc.h>

#include "platform/video_output.h"
#include "playback/recording_telemetry.h"

class PlaybackEngine {
public:
    // Shows a message to the user (text, caption). The application wires it
    // to the toolkit's message box; tests record it.
    using MessageHandler = std::function<void(const std::string& text, const std::string& caption)>;
    // Told on the telemetry pass's own thread that a transport stream's
    // records and duration have just been published (the snapshot that
    // Telemetry() now answers). Like the libVLC callback it may only read,
    // decide and post.
    using TelemetryHandler = std::function<void(const RecordingTelemetry& telemetry)>;
    // Told, instead of the refusal, that an opened MP4 was cut off before
    // the camera finished it (`damage` says how): the viewer offers to
    // repair a copy. GUI thread, from Open.
    using CutHandler = std::function<void(const std::string& path, const std::string& name, const std::string& damage)>;

    PlaybackEngine();
    virtual ~PlaybackEngine();
    // Starts making libVLC's instance and player on a thread of their own,
    // so that their start (the plug-in cache, the audio output) overlaps
    // the toolkit's; the next engine made takes them. Once, before the
    // first engine; without it an engine makes its own.
    static void PrepareEarly();
    // What PrepareEarly makes.
    struct Prepared;
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    bool Open(const char* path, const char* name);
    void Play();
    void Pause();
    void Stop();
    std::int64_t GetLength();
    // libVLC's count of the open media's pictures shown and lost so far;
    // false without media.
    bool GetPictureCounts(int* displayed, int* lost);
    std::int64_t GetTime();
    void SetTime(std::int64_t ms);
    float GetPosition();
    void SetPosition(float position);
    float GetRate();
    void SetRate(float rate);
    int GetState();
    int GetVolume();
    void SetVolume(int volume);
    bool IsMuted();
    void SetMute(bool mute);
    void GetVideoSize(unsigned* width, unsigned* height);
    // The picture's pixel size and pixel aspect (1:1 when the stream does
    // not say); a size of 0 while there is no video output.
    void GetPictureShape(unsigned* width, unsigned* height, unsigned* aspectNum, unsigned* aspectDen);
    bool TakeSnapshot(const char* path, unsigned width, unsigned height);
    void AttachEvents(libvlc_callback_t callback, void* userData);
    void SetVideoWindow(platform::NativeWindowHandle window);

    RecordingKind GetKind() const;
    int GetStreamDuration() const;
    int GetRecordCount() const;
    // Valid until the next Open; the event thread uses Telemetry() instead.
    const GPSRecord* GetRecords() const;
    GPSRecord GetRecord(int index) const;

    // The open recording's telemetry as one immutable snapshot. Open replaces
    // it on the GUI thread while libVLC's event thread reads it: a reader
    // keeps its snapshot alive for as long as it looks at it.
    std::shared_ptr<const RecordingTelemetry> Telemetry() const;

    // The handler runs on the GUI thread only: from Open, or from
    // DeliverMessages for what a telemetry pass found on its own thread.
    void SetMessageHandler(MessageHandler handler);
    // Without one a cut recording is refused like any broken one.
    void SetCutHandler(CutHandler handler) { cutHandler_ = std::move(handler); }
    // Set before the first Open: the pass's thread reads it unlocked.
    void SetTelemetryHandler(TelemetryHandler handler);
    // Waits for a running telemetry pass to publish, and delivers its
    // message. For tools and tests: the viewer never waits for one.
    void FinishTelemetry();
    // Shows the message a telemetry pass left for the open recording (a
    // read that failed), if any; GUI thread. The viewer calls it once told
    // of a published snapshot with ReadFailed().
    void DeliverMessages();

    // The texts of the engine's messages, all with the caption "Message".
    static std::string RefusedText(const std::string& name);
    static std::string NotReadWholeText(const std::string& name);

private:
    struct InstanceDeleter { void operator()(libvlc_instance_t* p) const { libvlc_release(p); } };
    struct PlayerDeleter { void operator()(libvlc_media_player_t* p) const { libvlc_media_player_release(p); } };
    struct MediaDeleter { void operator()(libvlc_media_t* p) const { libvlc_media_release(p); } };

    struct TelemetryPass;

    // Replaces the snapshot and starts a new generation; returns it.
    std::uint64_t Publish(std::shared_ptr<const RecordingTelemetry> telemetry);
    void StartPass(const char* path, const char* name, std::uint64_t generation);
    void RunPass(const TelemetryPass& pass, const std::string& path, const std::string& name,
                 std::uint64_t generation);
    void CancelPass();
    bool SetMedia(const char* path);
    void Refuse(const char* name);
    // Says once per recording that it could not be read whole: not again
    // while the same path is opened again and again (repeat mode).
    void TellNotReadWhole(const std::string& path, const std::string& name);
    void DetachEvents();
    // The first frame gate: a pass waits to read until the video is up.
    static void OnPlayerStarted(const libvlc_event_t* event, void* engine);
    void OpenGate();
    bool WaitForGate(const TelemetryPass& pass);

    mutable std::mutex telemetryMutex_;
    std::shared_ptr<const RecordingTelemetry> telemetry_;
    // Bumped by every Open: a pass publishes only into the generation it
    // was started for, never into a later recording.
    std::uint64_t generation_ = 0;
    // Left by a pass whose read failed, for DeliverMessages; under the
    // telemetry lock with the generation it belongs to.
    struct PendingMessage {
        std::uint64_t generation = 0;
        std::string path, name;
    };
    PendingMessage pendingMessage_;
    // GUI thread: the path last said to be unreadable, and the one open.
    std::string toldUnreadPath_;
    std::string openPath_;

    // The transport stream's pass still reading, if any; GUI thread only.
    std::unique_ptr<TelemetryPass> pass_;
    TelemetryHandler telemetryHandler_;

    // Set by libVLC's event thread once the open recording shows video (or
    // ends or fails), cleared by Open. A pass reading the card at the same
    // time as libVLC would halve the bandwidth the first frame waits for.
    std::mutex gateMutex_;
    std::condition_variable gateChanged_;
    bool gateOpen_ = false;
    bool ownEventsAttached_ = false;

    void* userData_ = nullptr;
    libvlc_callback_t callback_ = nullptr;
    // Released in the destructor in this order: player, media, instance.
    std::unique_ptr<libvlc_instance_t, InstanceDeleter> instance_;
    std::unique_ptr<libvlc_media_player_t, PlayerDeleter> player_;
    std::unique_ptr<libvlc_media_t, MediaDeleter> media_;
    libvlc_event_manager_t* events_ = nullptr;  // owned by the player
    MessageHandler messageHandler_;
    CutHandler cutHandler_;
};
