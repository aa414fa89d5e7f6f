// MP4 clips: the pieces stream-copied through libavformat's mp4 muxer, then
// the carried GPS records put into the trailing "moov" as the viewer reads
// them.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "export/clip_parts.h"
#include "export/libav_owners.h"
#include "telemetry/mp4_reader.h"
#include "telemetry/record_time.h"

namespace exporting::clip {
namespace {

using av::Input;
using av::Output;
using av::QuietLibavWarnings;

// The unit of the clip's running length. Streams differ in time base, so lengths are compared and
// carried from piece to piece in microseconds.
constexpr AVRational kMicro = {1, 1000000};

bool Copied(const AVStream* s)
{
    return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO || s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
}

// Asks for the count first, then fills a buffer of that size. The second read may give fewer, so
// the vector is trimmed to what came; no records and a failed count both give an empty one.
std::vector<GPSRecord> SourceRecords(const std::string& path)
{
    const std::int32_t count = ReadFramRecords(path.c_str(), nullptr, 0);
    if (count <= 0)
        return {};
    std::vector<GPSRecord> records(static_cast<std::size_t>(count));
    const std::int32_t read = ReadFramRecords(path.c_str(), records.data(), count);
    records.resize(static_cast<std::size_t>(std::max(read, 0)));
    return records;
}

// The records whose play time (after record 0's) falls in [fromMs, toMs].
void CarryRecords(const std::vector<GPSRecord>& records, std::int64_t fromMs, std::int64_t toMs,
                  std::vector<GPSRecord>* carried)
{
    if (records.empty())
        return;
    // Play time is the calendar distance from record 0. With records 0, 1, 2 and 3 seconds after
    // it and a range of 1500 to 3000 ms, those at 2000 and 3000 are carried.
    const std::int64_t base = RecordCalendarSeconds(records[0]);
    for (const GPSRecord& r : records) {
        const std::int64_t ms = (RecordCalendarSeconds(r) - base) * 1000;
        if (ms >= fromMs && ms <= toMs)
            carried->push_back(r);
    }
}

// Builds one output from several inputs. Piece must be called in order from index 0, which creates
// the output, and Finish once after the last. The ticker and the outcome are borrowed and must
// outlive the object.
class Mp4Clip {
public:
    Mp4Clip(const std::string& tempPath, const std::string& outName, ProgressTicker* ticker, ClipOutcome* outcome)
        : tempPath_(tempPath), outName_(outName), ticker_(ticker), outcome_(outcome)
    {
    }
    bool Piece(std::size_t index, const ClipPiece& piece);
    bool Finish();

private:
    // The first sentence stays, so a more exact cause set earlier is not overwritten. The constant
    // false lets callers return the call itself.
    bool Fail(const std::string& sentence)
    {
        if (outcome_->error.empty())
            outcome_->error = sentence;
        return false;
    }
    bool StartOutput(const AVFormatContext* in, const std::vector<int>& streams, const std::string& name);

    std::string tempPath_;
    std::string outName_;
    ProgressTicker* ticker_;
    ClipOutcome* outcome_;
    Output out_;
    std::vector<AVCodecID> codecs_;  // of the output streams, in order
    std::int64_t writtenUs_ = 0;     // the clip's length so far
};

// Creates the output from the first piece's streams and writes the header. That fixes the stream
// layout, which later pieces are held to through codecs_.
bool Mp4Clip::StartOutput(const AVFormatContext* in, const std::vector<int>& streams, const std::string& name)
{
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "mp4", tempPath_.c_str()) < 0 || !out)
        return Fail(outName_ + " could not be written.");
    // Ownership passes before the next step that can fail, so an early return frees the context.
    out_.reset(out);
    for (int i : streams) {
        AVStream* s = avformat_new_stream(out, nullptr);
        if (!s || avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar) < 0)
            return Fail(name + " could not be copied.");
        // The tag belongs to the source container; 0 lets the mp4 muxer choose its own.
        s->codecpar->codec_tag = 0;
        // Only a wish: avformat_write_header may choose another time base, which is why Piece
        // rescales to the output stream's value.
        s->time_base = in->streams[i]->time_base;
        codecs_.push_back(in->streams[i]->codecpar->codec_id);
    }
    if (avio_open(&out->pb, tempPath_.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail(outName_ + " could not be written.");
    if (avformat_write_header(out, nullptr) < 0)
        return Fail(name + " could not be copied.");
    return true;
}

// Copies one piece without re-encoding: it seeks to a key frame, moves each packet's times so that
// the cut is zero, then shifts them behind the pieces already written.
bool Mp4Clip::Piece(std::size_t index, const ClipPiece& piece)
{
    const std::string name = NameOf(piece.path);
    SourceWatch watch;
    // The viewer refuses a recording whose atom chain is broken; so do clips.
    if (!watch.Take(piece.path) || LocateGPSText(piece.path.c_str()) < 0)
        return Fail(name + " is damaged or could not be read.");
    const std::vector<GPSRecord> records = SourceRecords(piece.path);

    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, piece.path.c_str(), nullptr, nullptr) < 0)
        return Fail(name + " could not be read.");
    Input in(raw);
    const int video = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0)
        return Fail(name + " holds no video.");
    std::vector<int> streams;  // input stream of each output stream
    // The inverse of streams, -1 for what is not copied: an input of video, data and audio gives a
    // map of 0, -1, 1 and streams of 0, 2.
    std::vector<int> map(in->nb_streams, -1);
    for (unsigned i = 0; i < in->nb_streams; ++i)
        if (Copied(in->streams[i])) {
            map[i] = static_cast<int>(streams.size());
            streams.push_back(static_cast<int>(i));
        }
    if (index == 0) {
        if (!StartOutput(in.get(), streams, name))
            return false;
    } else {
        // The header is already written, so a later piece must bring the same number of streams
        // with the same codecs in the same order.
        bool same = streams.size() == codecs_.size();
        for (std::size_t i = 0; same && i < streams.size(); ++i)
            same = in->streams[streams[i]]->codecpar->codec_id == codecs_[i];
        if (!same)
            return Fail(name + " does not hold the same kind of streams as the first recording.");
    }

    const AVStream* vs = in->streams[video];
    // A recording's timestamps need not start at 0, while the piece's times count from its
    // beginning.
    const std::int64_t zero = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    // The container's duration is in microseconds. The video stream's own is preferred when known,
    // and -1 stands for unknown.
    std::int64_t durationMs = in->duration > 0 ? in->duration / 1000 : -1;
    if (vs->duration > 0)
        durationMs = av_rescale_q(vs->duration, vs->time_base, {1, 1000});
    PieceTimes times;
    if (!ResolveTimes(piece, durationMs, &times, &outcome_->error))
        return false;
    // With a time base of 1/90000 and a start of 900, a fromMs of 1500 becomes 900 + 135000 =
    // 135900.
    const std::int64_t fromTs = zero + av_rescale_q(times.fromMs, {1, 1000}, vs->time_base);
    const std::int64_t toTs = zero + av_rescale_q(times.toMs, {1, 1000}, vs->time_base);
    // Goes back to a key frame at or before the wanted start, as copied video can only be decoded
    // from one. The clip may thus begin earlier than asked.
    av_seek_frame(in.get(), video, fromTs, AVSEEK_FLAG_BACKWARD);

    av::Packet packet(av_packet_alloc());
    if (!packet)
        return Fail(name + " could not be copied.");
    AVPacket* p = packet.get();
    bool started = false;
    std::int64_t cutTs = 0;                            // video time base
    std::vector<std::int64_t> cut(streams.size(), 0);  // each stream's own
    std::vector<std::int64_t> end(streams.size(), 0);
    std::vector<bool> done(streams.size(), false);
    std::int64_t pieceUs = 0;
    for (;;) {
        const int got = av_read_frame(in.get(), p);
        if (got == AVERROR_EOF)
            break;
        if (got < 0)
            return Fail(name + " could not be read.");
        // Also -1 for a stream that the demuxer found only after the map was built.
        const int o = p->stream_index >= 0 && p->stream_index < static_cast<int>(map.size()) ? map[p->stream_index]
                                                                                                : -1;
        const std::int64_t t = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
        if (o < 0 || t == AV_NOPTS_VALUE || done[o]) {
            av_packet_unref(p);
            continue;
        }
        const AVStream* is = in->streams[p->stream_index];
        // Everything ahead of the first video key frame is dropped, audio included, so that all
        // streams share one cut.
        if (!started) {
            if (p->stream_index != video || !(p->flags & AV_PKT_FLAG_KEY)) {
                av_packet_unref(p);
                continue;
            }
            started = true;
            // With reordered frames a packet's dts lies before its pts. Cutting at the earlier
            // keeps both from going negative: dts 3600 and pts 7200 become 0 and 3600.
            cutTs = p->dts != AV_NOPTS_VALUE ? std::min(p->pts, p->dts) : t;
            for (std::size_t i = 0; i < streams.size(); ++i) {
                const AVRational tb = in->streams[streams[i]]->time_base;
                cut[i] = av_rescale_q(cutTs, vs->time_base, tb);
                end[i] = av_rescale_q(toTs, vs->time_base, tb);
            }
            // Only the first piece decides where the clip begins. The value is where the key frame
            // is shown, not the time asked for.
            outcome_->cutFromMs = index == 0 ? av_rescale_q(t - zero, vs->time_base, {1, 1000}) : outcome_->cutFromMs;
            // Starts from the real cut, so the records also cover the lead-in between the key
            // frame and the requested start.
            CarryRecords(records, av_rescale_q(t - zero, vs->time_base, {1, 1000}), times.toMs, &outcome_->records);
        }
        // The first packet at or past the end closes its stream. Reading goes on until all are
        // closed, as the others may lag behind in the file; a stream that never gets there ends
        // with the input.
        if (t >= end[o]) {
            done[o] = true;
            av_packet_unref(p);
            if (std::all_of(done.begin(), done.end(), [](bool d) { return d; }))
                break;
            continue;
        }
        // Audio from before the cut can be stored after the key frame and is left out here. The
        // dts test spares video, where a frame may be decoded before the cut yet shown after it.
        if (t < cut[o] || (p->dts != AV_NOPTS_VALUE && p->dts < cut[o] && o != map[video])) {
            av_packet_unref(p);
            continue;
        }
        AVStream* os = out_->streams[o];
        if (p->pts != AV_NOPTS_VALUE)
            p->pts -= cut[o];
        if (p->dts != AV_NOPTS_VALUE)
            p->dts -= cut[o];
        // The order matters: cut is in the input's time base and the shift in the output's. With 2
        // seconds written and both bases 1/90000, a packet 90000 after the cut lands at 90000 +
        // 180000 = 270000.
        av_packet_rescale_ts(p, is->time_base, os->time_base);
        const std::int64_t shift = av_rescale_q(writtenUs_, kMicro, os->time_base);
        if (p->pts != AV_NOPTS_VALUE)
            p->pts += shift;
        if (p->dts != AV_NOPTS_VALUE)
            p->dts += shift;
        const std::int64_t stop = (p->pts != AV_NOPTS_VALUE ? p->pts : p->dts) + std::max<std::int64_t>(p->duration, 0);
        // The longest stream sets the piece's length: video ending at 3.00 s and audio at 3.02 s
        // give 3020000, so the next piece overlaps neither.
        pieceUs = std::max(pieceUs, av_rescale_q(stop, os->time_base, kMicro) - writtenUs_);
        p->stream_index = o;
        // The byte position was one in the source and means nothing in the output.
        p->pos = -1;
        if (av_interleaved_write_frame(out_.get(), p) < 0)
            return Fail(outName_ + " could not be written (is the disk full?).");
        // t still holds the input's timestamp, as do cut and end; the floor of 1 avoids a division
        // by zero on an empty range.
        const double share = static_cast<double>(t - cut[o]) / static_cast<double>(std::max<std::int64_t>(1, end[o] - cut[o]));
        if (!ticker_->Report(index, share)) {
            return false;
        }
        // Cheap enough at the ticker's pace: a stat per report would do, but
        // each packet's check keeps a vanished source from passing at all.
        if (p->stream_index == map[video] && (p->flags & AV_PKT_FLAG_KEY) && !watch.Unchanged())
            return Fail(name + " changed or vanished while it was being copied.");
    }
    if (!started)
        return Fail(name + " holds no key frame to cut at.");
    if (!watch.Unchanged())
        return Fail(name + " changed or vanished while it was being copied.");
    // Advanced only now, because the shift of every packet in the piece must rest on the same
    // value.
    writtenUs_ += pieceUs;
    return ticker_->Report(index, 1.0, true);
}

// The trailer writes the "moov", and closing flushes it to the file. Both must be done before
// AddFramAtom reads the file through its own descriptor.
bool Mp4Clip::Finish()
{
    if (!out_)
        return Fail(outName_ + " could not be written.");
    if (av_write_trailer(out_.get()) < 0 || avio_closep(&out_->pb) < 0)
        return Fail(outName_ + " could not be written (is the disk full?).");
    outcome_->durationMs = writtenUs_ / 1000;
    return true;
}

}  // namespace

// The fd must be open for reading and writing on the file at tempPath: the muxer writes by path,
// the records go in through the descriptor. An empty list of pieces fails in Finish, as no output
// was created.
bool WriteMp4Pieces(const std::vector<ClipPiece>& pieces, const std::string& tempPath, const std::string& outName,
                    int fd, ProgressTicker* ticker, ClipOutcome* outcome)
{
    QuietLibavWarnings();
    Mp4Clip clip(tempPath, outName, ticker, outcome);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (!clip.Piece(i, pieces[i]))
            return false;
    if (!clip.Finish())
        return false;
    // Without records the file stays as the muxer left it.
    if (!outcome->records.empty() && !AddFramAtom(fd, outcome->records)) {
        outcome->error = outName + " could not be written.";
        return false;
    }
    return true;
}

}  // namespace exporting::clip
