#include "playback/playback_engine.h"

#include <atomic>
#include <future>
#include <mutex>
#include <cstdio>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/video_output.h"

namespace {

const libvlc_event_type_t kAttachedEvents[] = {
    libvlc_MediaPlayerMediaChanged,  // 256
    libvlc_MediaPlayerTimeChanged,   // 267
    libvlc_MediaPlayerEndReached,    // 265
    libvlc_MediaPlayerVout,          // 274: the picture's size is known
};

// The events after which the player no longer needs the whole bandwidth of
// the medium: the video is up, the clock runs, or it will not play at all.
const libvlc_event_type_t kStartedEvents[] = {
    libvlc_MediaPlayerVout,
    libvlc_MediaPlayerTimeChanged,
    libvlc_MediaPlayerEndReached,
    libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerStopped,
};

// A pass whose video never starts (opened without Play, or paused while
// opening) reads anyway after this long.
constexpr auto kLongestGateWait = std::chrono::seconds(10);

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

struct PlaybackEngine::TelemetryPass {
    std::atomic<bool> cancel{false};
    std::thread thread;
};

struct PlaybackEngine::Prepared {
    std::unique_ptr<libvlc_instance_t, InstanceDeleter> instance;
    std::unique_ptr<libvlc_media_player_t, PlayerDeleter> player;

    static Prepared Make()
    {
        Prepared made;
        const std::vector<const char*> args = platform::EngineArguments();
        made.instance.reset(libvlc_new(static_cast<int>(args.size()), args.data()));
        if (made.instance)
            made.player.reset(libvlc_media_player_new(made.instance.get()));
        return made;
    }
};

namespace {

// Made by PrepareEarly, taken by the first engine. A program that ends
// before making one waits here at exit for the thread, then releases them.
std::mutex gPreparedMutex;
std::future<PlaybackEngine::Prepared>& PreparedEngine()
{
    static std::future<PlaybackEngine::Prepared> prepared;
    return prepared;
}

}  // namespace

void PlaybackEngine::PrepareEarly()
{
    std::lock_guard<std::mutex> lock(gPreparedMutex);
    if (!PreparedEngine().valid())
        PreparedEngine() = std::async(std::launch::async, &Prepared::Make);
}

PlaybackEngine::PlaybackEngine()
    : telemetry_(std::make_shared<RecordingTelemetry>())
{
    Prepared made;
    {
        std::lock_guard<std::mutex> lock(gPreparedMutex);
        if (PreparedEngine().valid())
            made = PreparedEngine().get();
    }
    if (!made.instance)
        made = Prepared::Make();
    // Released in the destructor in this order: player, media, instance.
    instance_ = std::move(made.instance);
    player_ = std::move(made.player);
    if (player_)
        events_ = libvlc_media_player_event_manager(player_.get());
    if (events_) {
        ownEventsAttached_ = true;
        for (libvlc_event_type_t type : kStartedEvents)
            ownEventsAttached_ = libvlc_event_attach(events_, type, &PlaybackEngine::OnPlayerStarted, this) == 0 &&
                                 ownEventsAttached_;
    }
}

PlaybackEngine::~PlaybackEngine()
{
    // The callback's owner may already be half destroyed: no notification may
    // arrive once we start tearing down, from the telemetry pass or libVLC.
    // Releasing the player then stops its threads before the telemetry they
    // read goes away.
    CancelPass();
    DetachEvents();
    if (events_)
        for (libvlc_event_type_t type : kStartedEvents)
            libvlc_event_detach(events_, type, &PlaybackEngine::OnPlayerStarted, this);
    player_.reset();
    media_.reset();
    instance_.reset();
}

void PlaybackEngine::DetachEvents()
{
    if (!events_ || !callback_)
        return;
    for (libvlc_event_type_t type : kAttachedEvents)
        libvlc_event_detach(events_, type, callback_, userData_);
    callback_ = nullptr;
}

std::uint64_t PlaybackEngine::Publish(std::shared_ptr<const RecordingTelemetry> telemetry)
{
    std::lock_guard<std::mutex> lock(telemetryMutex_);
    telemetry_.swap(telemetry);
    // The old snapshot is released outside the lock when `telemetry` dies.
    return ++generation_;
}

std::shared_ptr<const RecordingTelemetry> PlaybackEngine::Telemetry() const
{
    std::lock_guard<std::mutex> lock(telemetryMutex_);
    return telemetry_;
}

void PlaybackEngine::SetMessageHandler(MessageHandler handler)
{
    messageHandler_ = std::move(handler);
}

void PlaybackEngine::SetTelemetryHandler(TelemetryHandler handler)
{
    telemetryHandler_ = std::move(handler);
}

void PlaybackEngine::OnPlayerStarted(const libvlc_event_t*, void* engine)
{
    static_cast<PlaybackEngine*>(engine)->OpenGate();
}

void PlaybackEngine::OpenGate()
{
    {
        std::lock_guard<std::mutex> lock(gateMutex_);
        if (gateOpen_)
            return;
        gateOpen_ = true;
    }
    gateChanged_.notify_all();
}

bool PlaybackEngine::WaitForGate(const TelemetryPass& pass)
{
    std::unique_lock<std::mutex> lock(gateMutex_);
    gateChanged_.wait_for(lock, kLongestGateWait, [&] { return gateOpen_ || pass.cancel.load(); });
    return !pass.cancel.load();
}

void PlaybackEngine::StartPass(const char* path, const char* name, std::uint64_t generation)
{
    auto pass = std::make_unique<TelemetryPass>();
    const TelemetryPass* running = pass.get();
    std::string p = path, n = name;
    try {
        pass->thread = std::thread([this, running, p, n, generation] { RunPass(*running, p, n, generation); });
    } catch (const std::system_error&) {
        // No thread to be had: read it here and now, as a slow open, and
        // without waiting for a first frame that cannot come meanwhile.
        OpenGate();
        RunPass(*running, p, n, generation);
        return;
    }
    pass_ = std::move(pass);
}

void PlaybackEngine::RunPass(const TelemetryPass& pass, const std::string& path, const std::string& name,
                         std::uint64_t generation)
{
    if (!WaitForGate(pass))
        return;
    std::shared_ptr<const RecordingTelemetry> loaded =
        std::make_shared<RecordingTelemetry>(LoadRecordingTelemetry(path.c_str(), name.c_str(), &pass.cancel));
    // A cancelled pass stopped part-way: what it counted is not the file's.
    if (pass.cancel.load())
        return;
    std::shared_ptr<const RecordingTelemetry> replaced;
    {
        std::lock_guard<std::mutex> lock(telemetryMutex_);
        if (generation != generation_)
            return;
        replaced = telemetry_;
        telemetry_ = loaded;
        // The message box belongs to the GUI thread: it waits there.
        if (loaded->ReadFailed())
            pendingMessage_ = PendingMessage{generation, path, name};
    }
    if (telemetryHandler_)
        telemetryHandler_(*loaded);
}

void PlaybackEngine::CancelPass()
{
    if (!pass_)
        return;
    {
        // Under the gate's lock, so that a pass about to wait sees it.
        std::lock_guard<std::mutex> lock(gateMutex_);
        pass_->cancel = true;
    }
    gateChanged_.notify_all();
    // The reader polls the flag per chunk it reads: this waits for at most
    // one chunk (and the handler, when the pass had just ended).
    if (pass_->thread.joinable())
        pass_->thread.join();
    pass_.reset();
}

void PlaybackEngine::FinishTelemetry()
{
    OpenGate();
    if (pass_ && pass_->thread.joinable())
        pass_->thread.join();
    pass_.reset();
    DeliverMessages();
}

void PlaybackEngine::DeliverMessages()
{
    PendingMessage message;
    {
        std::lock_guard<std::mutex> lock(telemetryMutex_);
        if (pendingMessage_.generation != generation_ || pendingMessage_.path.empty())
            return;
        message = std::move(pendingMessage_);
        pendingMessage_ = PendingMessage{};
    }
    TellNotReadWhole(message.path, message.name);
}

std::string PlaybackEngine::RefusedText(const std::string& name)
{
    return name + " can not be played.";
}

std::string PlaybackEngine::NotReadWholeText(const std::string& name)
{
    return name + " could not be read whole.";
}

void PlaybackEngine::TellNotReadWhole(const std::string& path, const std::string& name)
{
    if (path == toldUnreadPath_)
        return;
    toldUnreadPath_ = path;
    const std::string text = NotReadWholeText(name);
    if (messageHandler_)
        messageHandler_(text, "Message");
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void PlaybackEngine::Refuse(const char* name)
{
    const std::string text = RefusedText(name ? name : "");
    if (messageHandler_)
        messageHandler_(text, "Message");
    else
        std::fprintf(stderr, "%s\n", text.c_str());
    if (player_)
        libvlc_media_player_stop(player_.get());
}

bool PlaybackEngine::SetMedia(const char* path)
{
    std::string utf8;
    if (!instance_ || !player_ || !platform::SystemPathToUtf8(path, &utf8))
        return false;
    libvlc_media_t* media = libvlc_media_new_path(instance_.get(), utf8.c_str());
    if (!media)
        return false;
    libvlc_media_player_set_media(player_.get(), media);
    // The player holds its own reference; ours to the replaced media goes.
    media_.reset(media);
    return true;
}

bool PlaybackEngine::Open(const char* path, const char* name)
{
    // A pass still reading the previous recording stops first: nothing it
    // found may land in this one.
    CancelPass();

    // Opening the same recording again (repeat mode) keeps it told.
    const std::string opened = path ? path : "";
    if (opened != openPath_)
        toldUnreadPath_.clear();
    openPath_ = opened;

    // The previous records go first, whatever this open decides.
    auto cleared = std::make_shared<RecordingTelemetry>();
    cleared->kind = GetRecordingKind(name);
    // A FIFO, socket, device or folder never reaches libVLC, which would
    // wait on it or read it forever; neither does a file with no byte.
    if (cleared->kind != KIND_OTHER && !IsRecordingFile(path)) {
        Publish(cleared);
        Refuse(name);
        return false;
    }
    if (cleared->kind == KIND_TS) {
        // A transport stream's telemetry is a pass over the whole file, too
        // slow to wait for on a memory card: the video starts now and the
        // records and duration follow when the pass publishes them.
        cleared->accepted = true;
        cleared->pending = true;
        const std::uint64_t generation = Publish(cleared);
        const bool playable = SetMedia(path);
        {
            // Without the player's events nothing would open it.
            std::lock_guard<std::mutex> lock(gateMutex_);
            gateOpen_ = !ownEventsAttached_ || !playable;
        }
        StartPass(path, name, generation);
        return playable;
    }
    Publish(cleared);

    auto loaded = std::make_shared<RecordingTelemetry>(LoadRecordingTelemetry(path, name));
    const RecordingKind kind = loaded->kind;
    const bool accepted = loaded->accepted;
    const bool readFailed = loaded->ReadFailed();
    const bool cut = loaded->cut;
    const std::string damage = loaded->damage;
    Publish(std::move(loaded));

    if (kind == KIND_OTHER)
        return false;
    if (!accepted && cut && cutHandler_) {
        if (player_)
            libvlc_media_player_stop(player_.get());
        cutHandler_(opened, name ? name : "", damage);
        return false;
    }
    if (!accepted) {
        Refuse(name);
        return false;
    }
    if (readFailed)
        TellNotReadWhole(path, name);
    return SetMedia(path);
}

void PlaybackEngine::Play()
{
    if (player_)
        libvlc_media_player_play(player_.get());
}

void PlaybackEngine::Pause()
{
    if (player_)
        libvlc_media_player_pause(player_.get());
}

void PlaybackEngine::Stop()
{
    if (player_)
        libvlc_media_player_stop(player_.get());
}

std::int64_t PlaybackEngine::GetLength()
{
    return player_ ? libvlc_media_player_get_length(player_.get()) : -1;
}

bool PlaybackEngine::GetPictureCounts(int* displayed, int* lost)
{
    libvlc_media_stats_t stats{};
    if (!media_ || !libvlc_media_get_stats(media_.get(), &stats))
        return false;
    *displayed = stats.i_displayed_pictures;
    *lost = stats.i_lost_pictures;
    return true;
}

std::int64_t PlaybackEngine::GetTime()
{
    return player_ ? libvlc_media_player_get_time(player_.get()) : -1;
}

void PlaybackEngine::SetTime(std::int64_t ms)
{
    if (player_)
        libvlc_media_player_set_time(player_.get(), ms);
}

float PlaybackEngine::GetPosition()
{
    return player_ ? libvlc_media_player_get_position(player_.get()) : -1.0f;
}

void PlaybackEngine::SetPosition(float position)
{
    if (player_)
        libvlc_media_player_set_position(player_.get(), position);
}

float PlaybackEngine::GetRate()
{
    return player_ ? libvlc_media_player_get_rate(player_.get()) : 0.0f;
}

void PlaybackEngine::SetRate(float rate)
{
    if (player_)
        libvlc_media_player_set_rate(player_.get(), rate);
}

int PlaybackEngine::GetState()
{
    if (!player_)
        return 7;
    const int state = static_cast<int>(libvlc_media_player_get_state(player_.get()));
    return state > 7 ? 7 : state;
}

int PlaybackEngine::GetVolume()
{
    return player_ ? libvlc_audio_get_volume(player_.get()) : -1;
}

void PlaybackEngine::SetVolume(int volume)
{
    if (player_)
        libvlc_audio_set_volume(player_.get(), volume);
}

bool PlaybackEngine::IsMuted()
{
    return player_ && libvlc_audio_get_mute(player_.get()) != 0;
}

void PlaybackEngine::SetMute(bool mute)
{
    if (player_)
        libvlc_audio_set_mute(player_.get(), mute ? 1 : 0);
}

void PlaybackEngine::GetVideoSize(unsigned* width, unsigned* height)
{
    unsigned w = 0, h = 0;
    if (player_ && libvlc_video_get_size(player_.get(), 0, &w, &h) != 0)
        w = h = 0;
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void PlaybackEngine::GetPictureShape(unsigned* width, unsigned* height, unsigned* aspectNum, unsigned* aspectDen)
{
    GetVideoSize(width, height);
    unsigned num = 1, den = 1;
    if (media_) {
        libvlc_media_track_t** tracks = nullptr;
        const unsigned count = libvlc_media_tracks_get(media_.get(), &tracks);
        for (unsigned i = 0; i < count; ++i) {
            const libvlc_media_track_t* track = tracks[i];
            if (track && track->i_type == libvlc_track_video && track->video && track->video->i_sar_num > 0 &&
                track->video->i_sar_den > 0) {
                num = track->video->i_sar_num;
                den = track->video->i_sar_den;
                break;
            }
        }
        if (tracks)
            libvlc_media_tracks_release(tracks, count);
    }
    if (aspectNum)
        *aspectNum = num;
    if (aspectDen)
        *aspectDen = den;
}

bool PlaybackEngine::TakeSnapshot(const char* path, unsigned width, unsigned height)
{
    if (!player_)
        return false;
    std::string utf8;
    if (!platform::SystemPathToUtf8(path, &utf8))
        return false;
    if (width == 0 && height == 0 && libvlc_video_get_size(player_.get(), 0, &width, &height) != 0)
        return false;
    // libVLC answers success even when it wrote nothing; only a file that is
    // there afterwards counts, so an old one must not be mistaken for it.
    if (FileExists(utf8))
        ::unlink(utf8.c_str());
    if (libvlc_video_take_snapshot(player_.get(), 0, utf8.c_str(), width, height) != 0)
        return false;
    return FileExists(utf8);
}

void PlaybackEngine::AttachEvents(libvlc_callback_t callback, void* userData)
{
    DetachEvents();
    callback_ = callback;
    userData_ = userData;
    if (!events_ || !callback)
        return;
    for (libvlc_event_type_t type : kAttachedEvents)
        libvlc_event_attach(events_, type, callback_, userData_);
}

void PlaybackEngine::SetVideoWindow(platform::NativeWindowHandle window)
{
    if (player_)
        platform::BindVideoOutput(player_.get(), window);
}

RecordingKind PlaybackEngine::GetKind() const
{
    return Telemetry()->kind;
}

int PlaybackEngine::GetStreamDuration() const
{
    return Telemetry()->streamDuration;
}

int PlaybackEngine::GetRecordCount() const
{
    return Telemetry()->timeline.Count();
}

const GPSRecord* PlaybackEngine::GetRecords() const
{
    std::lock_guard<std::mutex> lock(telemetryMutex_);
    const auto& records = telemetry_->timeline.Records();
    return records.empty() ? nullptr : records.data();
}

GPSRecord PlaybackEngine::GetRecord(int index) const
{
    auto telemetry = Telemetry();
    const auto& records = telemetry->timeline.Records();
    if (index < 0 || static_cast<std::size_t>(index) >= records.size())
        return GPSRecord{};
    return records[static_cast<std::size_t>(index)];
}
