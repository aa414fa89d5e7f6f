#pragma once
// The playback engine: one libVLC instance and media player, the video
// output bound to a native child window, and the telemetry of the open
// recording.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <vlc/vlc.h>

#include "platform/video_output.h"
#include "playback/recording_telemetry.h"

class VLCWrapper {
public:
    // Shows a message to the user (text, caption). The application wires it
    // to the toolkit's message box; tests record it.
    using MessageHandler = std::function<void(const std::string& text, const std::string& caption)>;

    VLCWrapper();
    virtual ~VLCWrapper();
    VLCWrapper(const VLCWrapper&) = delete;
    VLCWrapper& operator=(const VLCWrapper&) = delete;

    bool Open(const char* path, const char* name);
    void Play();
    void Pause();
    void Stop();
    std::int64_t GetLength();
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

    void SetMessageHandler(MessageHandler handler);

private:
    struct InstanceDeleter { void operator()(libvlc_instance_t* p) const { libvlc_release(p); } };
    struct PlayerDeleter { void operator()(libvlc_media_player_t* p) const { libvlc_media_player_release(p); } };
    struct MediaDeleter { void operator()(libvlc_media_t* p) const { libvlc_media_release(p); } };

    void Publish(std::shared_ptr<const RecordingTelemetry> telemetry);
    void DetachEvents();

    mutable std::mutex telemetryMutex_;
    std::shared_ptr<const RecordingTelemetry> telemetry_;

    void* userData_ = nullptr;
    libvlc_callback_t callback_ = nullptr;
    // Released in the destructor in this order: player, media, instance.
    std::unique_ptr<libvlc_instance_t, InstanceDeleter> instance_;
    std::unique_ptr<libvlc_media_player_t, PlayerDeleter> player_;
    std::unique_ptr<libvlc_media_t, MediaDeleter> media_;
    libvlc_event_manager_t* events_ = nullptr;  // owned by the player
    MessageHandler messageHandler_;
};
