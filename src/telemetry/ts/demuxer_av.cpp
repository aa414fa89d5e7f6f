#include "telemetry/ts/demuxer_av.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "platform/positioned_file.h"
#include "telemetry/ts/pes_pass.h"
#include "telemetry/ts/programs.h"

namespace ts {

namespace {

std::atomic<std::uint64_t> fullPasses{0};

constexpr int kAvioBufferSize = 64 << 10;
// A file with more telemetry than this is read again rather than kept.
constexpr std::size_t kMaxKeptBytes = 16 << 20;

void DropLibavMessage(void*, int, const char*, va_list) {}

// libav* logging is process-wide. The reader's two diagnostic lines are all
// that a telemetry load may write to standard error, and libVLC (which may
// install its own callback) gets no say over that.
void SilenceLibav()
{
    av_log_set_level(AV_LOG_QUIET);
    av_log_set_callback(DropLibavMessage);
}

// libavformat reads through the demuxer's own descriptor: the file whose
// identity is checked is the one parsed, and no path is ever taken for a
// protocol or a URL.
struct AvioSource {
    const PositionedSource* file;
    std::int64_t position;
    std::int64_t errorAt;  // -1 until a read fails
};

int ReadAvio(void* opaque, std::uint8_t* buffer, int size)
{
    auto* source = static_cast<AvioSource*>(opaque);
    if (size <= 0)
        return AVERROR(EINVAL);
    const ReadResult got = source->file->ReadAt(source->position, buffer, static_cast<std::size_t>(size));
    // Bytes read before an error go out first; the next call meets it.
    if (got.size == 0) {
        if (got.error && source->errorAt < 0)
            source->errorAt = source->position;
        return got.error ? AVERROR(EIO) : AVERROR_EOF;
    }
    source->position += static_cast<std::int64_t>(got.size);
    return static_cast<int>(got.size);
}

std::int64_t SeekAvio(void* opaque, std::int64_t offset, int whence)
{
    auto* source = static_cast<AvioSource*>(opaque);
    const std::int64_t size = source->file->Size();
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return size >= 0 ? size : AVERROR(EIO);
    std::int64_t base = -1;
    if (whence == SEEK_SET)
        base = 0;
    else if (whence == SEEK_CUR)
        base = source->position;
    else if (whence == SEEK_END)
        base = size;
    std::int64_t position = 0;
    if (base < 0 || __builtin_add_overflow(base, offset, &position) || position < 0)
        return AVERROR(EINVAL);
    source->position = position;
    return position;
}

struct AvioDeleter {
    void operator()(AVIOContext* context) const
    {
        // libavformat may have replaced the buffer; the context's is freed.
        av_freep(&context->buffer);
        avio_context_free(&context);
    }
};

struct FormatDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

// Opens the file as MPEG-TS and lists the PID of each stream libavformat
// found, by stream index. The demuxer is forced: probing takes plain text
// for a tty file and an MP4 for mov. False when libavformat refuses.
bool OpenWithLibav(const PositionedSource& file, std::vector<int>* streamPids, int* error, std::int64_t* errorAt)
{
    SilenceLibav();
    AvioSource source{&file, 0, -1};
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kAvioBufferSize));
    if (!buffer) {
        *error = AVERROR(ENOMEM);
        return false;
    }
    std::unique_ptr<AVIOContext, AvioDeleter> avio(
        avio_alloc_context(buffer, kAvioBufferSize, 0, &source, ReadAvio, nullptr, SeekAvio));
    if (!avio) {
        av_free(buffer);
        *error = AVERROR(ENOMEM);
        return false;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        *error = AVERROR(ENOMEM);
        return false;
    }
    raw->pb = avio.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure libavformat frees the context itself (not our I/O context).
    const int result = avformat_open_input(&raw, "", av_find_input_format("mpegts"), nullptr);
    *errorAt = source.errorAt;
    if (result < 0) {
        *error = result;
        return false;
    }
    // Declared after `avio`, so released before the I/O context it reads.
    std::unique_ptr<AVFormatContext, FormatDeleter> format(raw);
    streamPids->clear();
    for (unsigned i = 0; i < format->nb_streams; ++i)
        streamPids->push_back(format->streams[i]->id);
    return true;
}

class AvTsDemuxer final : public TsDemuxer {
public:
    explicit AvTsDemuxer(const TsDemuxerOptions& options) : options_(options) {}

    bool Open(const char* path) override;
    std::int64_t DurationMs() const override { return state_ == State::Closed ? -1 : durationMs_; }
    bool Prepare() override;
    bool ReadNext(TsAccessUnit* unit) override;
    void Close() override;
    int LastError() const override { return error_; }
    std::int64_t ReadErrorAt() const override { return readErrorAt_; }
    void SetCancel(const std::atomic<bool>* cancel) override { pass_.SetCancel(cancel); }

private:
    enum class State { Closed, Opened, Reading, Replaying, Ended };

    struct Unit {
        std::size_t offset;
        std::size_t size;
        std::int64_t pts;
    };
    // What one full pass delivered, and of which file.
    struct Pass {
        platform::FileStamp stamp;
        std::int64_t durationMs = -1;
        int stream = -1;
        std::vector<Unit> units;
        std::vector<std::uint8_t> bytes;
    };

    bool Fail(int error);
    void Record(const TsPes& pes);
    void EndPass(bool complete);
    void Deliver(const std::uint8_t* payload, std::size_t size, std::int64_t pts, TsAccessUnit* unit) const;

    TsDemuxerOptions options_;
    State state_ = State::Closed;
    platform::PositionedFile file_;
    FilePositionedSource source_{file_};
    platform::FileStamp stamp_;
    std::int64_t openedAtNs_ = 0;
    bool replay_ = false;
    std::int64_t durationMs_ = -1;
    int telemetryPid_ = -1;
    int stream_ = -1;
    TsLayout layout_;
    TsPesPass pass_;
    Pass recording_;
    bool recordingFits_ = false;  // false once the pass outgrows kMaxKeptBytes
    Pass kept_;
    bool haveKept_ = false;
    std::size_t replayAt_ = 0;
    int error_ = 0;
    std::int64_t readErrorAt_ = -1;
};

bool AvTsDemuxer::Fail(int error)
{
    error_ = error;
    file_.Close();
    state_ = State::Closed;
    return false;
}

bool AvTsDemuxer::Open(const char* path)
{
    Close();
    readErrorAt_ = -1;
    openedAtNs_ = platform::WallClockNs();
    if (!file_.Open(path))
        return Fail(AVERROR(file_.Error()));
    if (!file_.Stamp(&stamp_))
        return Fail(AVERROR(EIO));
    durationMs_ = -1;
    if (haveKept_ && kept_.stamp == stamp_) {
        replay_ = true;
        durationMs_ = kept_.durationMs;
        stream_ = kept_.stream;
        state_ = State::Opened;
        return true;
    }

    std::vector<int> streamPids;
    int error = 0;
    if (!OpenWithLibav(source_, &streamPids, &error, &readErrorAt_) || readErrorAt_ >= 0)
        return Fail(readErrorAt_ >= 0 ? AVERROR(EIO) : error);
    // libavformat opens nearly anything as MPEG-TS (no streams at all for
    // text); a file without a program map is not a usable stream.
    TsProgramInfo info;
    if (!ScanPrograms(source_, &info)) {
        readErrorAt_ = info.readErrorAt;
        return Fail(readErrorAt_ >= 0 ? AVERROR(EIO) : AVERROR_INVALIDDATA);
    }
    durationMs_ = ScanDurationMs(source_, info, &readErrorAt_);
    telemetryPid_ = info.telemetryPid;
    layout_ = info.layout;
    const auto found = std::find(streamPids.begin(), streamPids.end(), telemetryPid_);
    stream_ = telemetryPid_ >= 0 && found != streamPids.end() ? static_cast<int>(found - streamPids.begin()) : -1;
    replay_ = false;
    state_ = State::Opened;
    return true;
}

bool AvTsDemuxer::Prepare()
{
    if (state_ != State::Opened) {
        error_ = AVERROR(EINVAL);
        return false;
    }
    if (replay_) {
        replayAt_ = 0;
        state_ = State::Replaying;
        return true;
    }
    recording_ = Pass{};
    recording_.stamp = stamp_;
    recording_.durationMs = durationMs_;
    recording_.stream = stream_;
    recordingFits_ = true;
    if (telemetryPid_ >= 0) {
        if (!pass_.Start(&source_, layout_, stamp_.size, telemetryPid_)) {
            error_ = AVERROR(ENOMEM);
            return false;
        }
        file_.AdviseSequential();
        ++fullPasses;
    }
    state_ = State::Reading;
    return true;
}

void AvTsDemuxer::Deliver(const std::uint8_t* payload, std::size_t size, std::int64_t pts, TsAccessUnit* unit) const
{
    unit->stream = stream_;
    unit->telemetry = true;
    unit->payload = payload;
    unit->size = size;
    unit->ptsMs = pts >= 0 ? pts / 90 : -1;
}

bool AvTsDemuxer::ReadNext(TsAccessUnit* unit)
{
    if (state_ == State::Replaying) {
        if (replayAt_ >= kept_.units.size()) {
            state_ = State::Ended;
            return false;
        }
        const Unit& u = kept_.units[replayAt_++];
        Deliver(kept_.bytes.data() + u.offset, u.size, u.pts, unit);
        return true;
    }
    if (state_ != State::Reading)
        return false;
    TsPes pes;
    if (telemetryPid_ >= 0 && pass_.Next(&pes)) {
        Record(pes);
        Deliver(pes.payload, pes.size, pes.pts, unit);
        return true;
    }
    if (telemetryPid_ >= 0 && pass_.ReadErrorAt() >= 0 && readErrorAt_ < 0)
        readErrorAt_ = pass_.ReadErrorAt();
    EndPass((telemetryPid_ < 0 || !pass_.Failed()) && readErrorAt_ < 0);
    state_ = State::Ended;
    return false;
}

void AvTsDemuxer::Record(const TsPes& pes)
{
    if (!recordingFits_)
        return;
    if (recording_.bytes.size() + pes.size > kMaxKeptBytes) {
        recordingFits_ = false;
        recording_ = Pass{};
        return;
    }
    recording_.units.push_back(Unit{recording_.bytes.size(), pes.size, pes.pts});
    recording_.bytes.insert(recording_.bytes.end(), pes.payload, pes.payload + pes.size);
}

void AvTsDemuxer::EndPass(bool complete)
{
    // Kept only when the file is unchanged since the open and old enough
    // that a change after it would have moved its times.
    const std::int64_t latest = std::max(stamp_.modifiedNs, stamp_.changedNs);
    const std::int64_t settleNs = std::min<std::int64_t>(options_.settleMs, std::int64_t{1} << 40) * 1000000;
    platform::FileStamp now;
    if (!complete || !recordingFits_ || openedAtNs_ - latest < settleNs || !file_.Stamp(&now) || now != stamp_)
        return;
    kept_ = std::move(recording_);
    haveKept_ = true;
    recording_ = Pass{};
}

void AvTsDemuxer::Close()
{
    file_.Close();
    state_ = State::Closed;
    replay_ = false;
    recording_ = Pass{};
}

}  // namespace

std::unique_ptr<TsDemuxer> CreateTsDemuxer(const TsDemuxerOptions& options)
{
    return std::unique_ptr<TsDemuxer>(new (std::nothrow) AvTsDemuxer(options));
}

std::uint64_t TsDemuxerFullPasses()
{
    return fullPasses.load();
}

}  // namespace ts
