// Transport-stream clips, cut at packet level: libavformat cannot mux the
// camera's telemetry stream, so the 188-byte packets between the key frame
// and the end are copied unchanged behind the source's PAT and PMT, every
// PES in the clip whole. Later pieces get their times (PTS, DTS, PCR) and
// continuity counters shifted to follow on.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "export/clip_parts.h"
#include "export/libav_owners.h"
#include "platform/positioned_file.h"
#include "telemetry/positioned_source.h"
#include "telemetry/ts/packets.h"
#include "telemetry/ts/pes_pass.h"
#include "telemetry/ts/programs.h"
#include "telemetry/ts_reader.h"

namespace exporting::clip {
namespace {

constexpr int kPacket = ts::kTsPacketSize;
// PTS, DTS and PCR base are 33-bit counts at 90 kHz that restart at 0 after about 26.5 hours, so
// differences between them are taken modulo this.
constexpr std::int64_t kWrap = std::int64_t{1} << 33;

// Thirteen bits, so the result lies in 0 to 8191 and can index pids_ without a range check.
int PidOf(const std::uint8_t* p) { return ((p[1] & 0x1F) << 8) | p[2]; }
bool UnitStart(const std::uint8_t* p) { return (p[1] & 0x40) != 0; }
bool HasPayload(const std::uint8_t* p) { return (p[3] & 0x10) != 0; }

// Where the piece is cut, found by libavformat's own reading of it.
struct Cut {
    std::int64_t startPos = 0, endPos = 0;  // bytes: key frame's packet, first packet not copied
    std::int64_t startPts = 0, endPts = 0;  // 90 kHz, raw 33-bit
    std::int64_t cutMs = 0;
    bool fromStart = false;  // the key frame is the file's first frame
};

// Keeps the last key frame at or before the wanted start, then reads on to the first video frame,
// in read order, at or past the end. With key frames at 0, 2000 and 4000 ms and a start of 3500
// ms, the cut falls at 2000 ms and cutMs reports that.
bool FindCut(const std::string& path, const ts::TsProgramInfo& info, const PieceTimes& times,
             std::int64_t fileEnd, Cut* cut)
{
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), av_find_input_format("mpegts"), nullptr) < 0)
        return false;
    av::Input in(raw);
    if (avformat_find_stream_info(in.get(), nullptr) < 0)
        return false;
    const int video = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0)
        return false;
    av::Packet packet(av_packet_alloc());
    if (!packet)
        return false;
    // Play time 0 is the first video frame, as for MP4 clips.
    const AVStream* vs = in->streams[video];
    const std::int64_t zero = vs->start_time != AV_NOPTS_VALUE ? vs->start_time % kWrap
                                                                : static_cast<std::int64_t>(info.startPts);
    const std::int64_t from = times.fromMs * 90, to = times.toMs * 90;
    // Stays right across the wrap: with zero at 2^33 - 9000 and a pts of 81000 the result is 90000
    // ticks, one second.
    auto play = [&](std::int64_t pts) { return ((pts - zero) % kWrap + kWrap) % kWrap; };

    // Seek a little before the start and read on; where that lands past the
    // key frame, seek further back, at last to the file's start.
    for (std::int64_t margin : {3000, 15000, -1}) {
        // A start at 2000 ms lies within the 3000 ms margin, so that try already aims at play time
        // 0 and the first video frame it reads counts as the file's first.
        const bool atStart = margin < 0 || from - margin * 90 <= 0;
        bool first = true;
        if (margin < 0)
            av_seek_frame(in.get(), -1, 0, AVSEEK_FLAG_BYTE);
        else
            av_seek_frame(in.get(), video, zero + std::max<std::int64_t>(0, from - margin * 90), AVSEEK_FLAG_BACKWARD);
        bool key = false, started = false;
        // step estimates how long the last frame lasts, as no later frame shows it. It begins at
        // 3600 ticks (40 ms) and shrinks to the smallest gap seen, such as 3000 at 30 frames a
        // second.
        std::int64_t lastPts = -1, step = 3600;
        for (;;) {
            AVPacket* p = packet.get();
            const int got = av_read_frame(in.get(), p);
            // The end of the file and a read error both arrive here. With a key frame in hand the
            // piece runs to the last whole packet; without one the next margin is tried.
            if (got < 0) {
                if (!key)
                    break;
                cut->endPos = fileEnd;
                cut->endPts = (lastPts + step) % kWrap;
                return true;
            }
            const bool isVideo = p->stream_index == video && p->pts != AV_NOPTS_VALUE && p->pos >= 0;
            const std::int64_t pts = p->pts % kWrap, pos = p->pos;
            const bool isKey = (p->flags & AV_PKT_FLAG_KEY) != 0;
            // Unreferencing resets the packet's fields, so what the loop needs is copied out
            // first.
            av_packet_unref(p);
            if (!isVideo)
                continue;
            const std::int64_t t = play(pts);
            const bool firstFrame = first && atStart;
            first = false;
            if (!started) {
                if (t > from && !key && !(firstFrame && isKey))
                    break;  // landed too late
                // A later key frame at or before the start replaces the earlier one. The file's
                // first frame is taken even when its time lies after the start, since there is
                // nothing earlier to cut at.
                if ((t <= from || firstFrame) && isKey && (!key || t <= from)) {
                    cut->fromStart = firstFrame;
                    key = true;
                    cut->startPos = pos;
                    cut->startPts = pts;
                    cut->cutMs = t / 90;
                    lastPts = pts;
                    continue;
                }
                if (t > from)
                    started = true;
                else
                    continue;
            }
            if (lastPts >= 0 && pts != lastPts)
                step = std::max<std::int64_t>(1, std::min<std::int64_t>(step, std::abs(pts - lastPts)));
            if (t >= to) {
                cut->endPos = pos;
                cut->endPts = pts;
                return true;
            }
            lastPts = std::max(lastPts, pts);
        }
        if (key && started)
            return true;
        if (margin < 0)
            return false;
    }
    return false;
}

// 33-bit times in a PES header and a PCR, moved by `shift` ticks.
void ShiftTime(std::uint8_t* t, std::int64_t shift)
{
    // The value is split into 3, 15 and 15 bits with a marker bit after each part. The writes
    // below leave the prefix and the markers as they were.
    std::int64_t v = (std::int64_t{t[0] & 0x0E} << 29) | (std::int64_t{t[1]} << 22) | (std::int64_t{t[2] & 0xFE} << 14) |
                     (std::int64_t{t[3]} << 7) | (t[4] >> 1);
    // The second modulo handles negative sums. A time of 2^33 - 1000 moved by 4600 becomes 3600.
    v = ((v + shift) % kWrap + kWrap) % kWrap;
    t[0] = static_cast<std::uint8_t>((t[0] & 0xF1) | ((v >> 29) & 0x0E));
    t[1] = static_cast<std::uint8_t>(v >> 22);
    t[2] = static_cast<std::uint8_t>((t[2] & 0x01) | ((v >> 14) & 0xFE));
    t[3] = static_cast<std::uint8_t>(v >> 7);
    t[4] = static_cast<std::uint8_t>((t[4] & 0x01) | ((v << 1) & 0xFE));
}

void ShiftPcr(std::uint8_t* p, std::int64_t shift)
{
    // A PCR needs an adaptation field of at least 7 bytes, one for flags and six for the clock.
    // Without these tests other bytes would be altered as if they were a PCR.
    if (!(p[3] & 0x20) || p[4] < 7 || !(p[5] & 0x10))
        return;
    std::uint8_t* c = p + 6;
    std::int64_t base = (std::int64_t{c[0]} << 25) | (std::int64_t{c[1]} << 17) | (std::int64_t{c[2]} << 9) |
                        (std::int64_t{c[3]} << 1) | (c[4] >> 7);
    base = ((base + shift) % kWrap + kWrap) % kWrap;
    c[0] = static_cast<std::uint8_t>(base >> 25);
    c[1] = static_cast<std::uint8_t>(base >> 17);
    c[2] = static_cast<std::uint8_t>(base >> 9);
    c[3] = static_cast<std::uint8_t>(base >> 1);
    // Only the 90 kHz base moves. The 27 MHz extension, whose top bit shares this byte, stays
    // because the shift is in whole 90 kHz ticks.
    c[4] = static_cast<std::uint8_t>((c[4] & 0x7F) | ((base & 1) << 7));
}

// The PTS of a PES starting in this packet (-1 without), its times shifted.
std::int64_t ShiftPes(std::uint8_t* p, int offset, int length, std::int64_t shift)
{
    std::uint8_t* e = p + offset;
    // Nine fixed header bytes and a five-byte PTS make 14.
    if (length < 14 || e[0] != 0 || e[1] != 0 || e[2] != 1 || !ts::PesHasOptionalHeader(e[3]))
        return -1;
    const int flags = e[7] >> 6;
    std::uint64_t pts = 0;
    // Read before the shift, so the caller gets source ticks that it can compare with
    // cut.startPts.
    const bool has = ts::PesStartPts(e, length, &pts);
    // Flags of 2 mean a PTS alone; 3 means a DTS follows it, in bytes 14 to 18.
    if (shift != 0 && flags >= 2)
        ShiftTime(e + 9, shift);
    if (shift != 0 && flags == 3 && length >= 19)
        ShiftTime(e + 14, shift);
    return has ? static_cast<std::int64_t>(pts) : -1;
}

// What Piece tracks for one PID. started, left and ccShift begin anew with each source, while
// lastCc lives on because the next piece's counters continue from it.
struct PidState {
    bool started = false;  // a unit began in the range
    bool pes = false;
    std::int64_t left = -1;  // bytes of the PES still to come, -1 while open-ended
    int ccShift = -1;        // for later pieces: added to the counters
    int lastCc = -1;         // the last counter written
};

// Writes the whole clip through one buffer. Piece must be called in order from index 0, which
// writes the tables and sets the stream list that later pieces have to match. Flush must follow
// the last Piece, since Put leaves up to 1 MiB unwritten.
class TsClip {
public:
    TsClip(int fd, ProgressTicker* ticker, ClipOutcome* outcome) : fd_(fd), ticker_(ticker), outcome_(outcome) {}
    bool Piece(std::size_t index, const ClipPiece& piece);
    bool Flush();
    int TelemetryPid() const { return telemetryPid_; }
    std::string outName;

private:
    // The first sentence wins: when a write fails inside WriteTables, Piece's more general
    // sentence does not replace the one about the disk.
    bool Fail(const std::string& sentence)
    {
        if (outcome_->error.empty())
            outcome_->error = sentence;
        return false;
    }
    bool Put(const std::uint8_t* packet);
    bool WriteTables(const PositionedSource& source, const ts::TsLayout& layout);

    int fd_;
    ProgressTicker* ticker_;
    ClipOutcome* outcome_;
    std::vector<std::uint8_t> buffer_;
    std::array<PidState, 8192> pids_{};
    // Begins with the PAT's PID 0; WriteTables adds the PMT PIDs, so that Piece does not take
    // their sections for PES data.
    std::vector<int> tablePids_{0};
    std::vector<std::uint16_t> streams_;
    int telemetryPid_ = -1;
    std::int64_t shift_ = 0;    // of the piece being written
    std::int64_t outEnd_ = 0;   // the clip's end so far, in output ticks
    // Sums the video lengths without wrapping, unlike outEnd_, which wraps and also covers audio
    // that runs on.
    std::int64_t lengthTicks_ = 0;
};

bool TsClip::Put(const std::uint8_t* packet)
{
    buffer_.insert(buffer_.end(), packet, packet + kPacket);
    return buffer_.size() < (1u << 20) || Flush();
}

bool TsClip::Flush()
{
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the rest is offered again until the buffer is
    // empty.
    while (done < buffer_.size()) {
        const ssize_t put = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (put <= 0)
            return Fail(outName + " could not be written (is the disk full?).");
        done += static_cast<std::size_t>(put);
    }
    buffer_.clear();
    return true;
}

// The first PAT of the source and the first PMT of each of its programs.
bool TsClip::WriteTables(const PositionedSource& source, const ts::TsLayout& layout)
{
    ts::TsPacketReader reader;
    // The tables must turn up within the first 8 MiB, otherwise the source is refused.
    if (!reader.Start(&source, layout, std::min<std::int64_t>(source.Size(), 8 << 20), 1 << 18))
        return false;
    std::vector<int> pmts;
    std::vector<int> written;
    bool pat = false;
    while (const std::uint8_t* p = reader.Next()) {
        const int pid = PidOf(p);
        int offset = 0, length = 0;
        if (!UnitStart(p) || !ts::TsPayload(p, &offset, &length) || length < 1)
            continue;
        if (pid == 0 && !pat) {
            // The first payload byte says how many bytes to skip before the section starts.
            const std::uint8_t* s = p + offset + 1 + p[offset];
            const int room = length - 1 - p[offset];
            if (room < 12 || s[0] != 0)
                continue;
            // The section is 3 bytes plus its declared length, less the 4-byte checksum. With one
            // program the length is 13, so the end is 12 and the loop reads the single entry at
            // byte 8.
            const int sectionEnd = std::min(room, 3 + (((s[1] & 0x0F) << 8) | s[2])) - 4;
            // Program number 0 names the network table, not a PMT, so it is passed over.
            for (int i = 8; i + 4 <= sectionEnd; i += 4)
                if (((s[i] << 8) | s[i + 1]) != 0)
                    pmts.push_back(((s[i + 2] & 0x1F) << 8) | s[i + 3]);
            pat = true;
            if (!Put(p))
                return false;
        } else if (pat && std::find(pmts.begin(), pmts.end(), pid) != pmts.end() &&
                   std::find(written.begin(), written.end(), pid) == written.end()) {
            written.push_back(pid);
            if (!Put(p))
                return false;
        }
        if (pat && written.size() == pmts.size())
            break;
    }
    tablePids_.insert(tablePids_.end(), pmts.begin(), pmts.end());
    return pat && !pmts.empty() && written.size() == pmts.size();
}

bool TsClip::Piece(std::size_t index, const ClipPiece& piece)
{
    const std::string name = NameOf(piece.path);
    SourceWatch watch;
    platform::PositionedFile file;
    // The identity is taken before the file is opened, so a file swapped in between the two shows
    // up in the check after copying.
    if (!watch.Take(piece.path) || !file.Open(piece.path.c_str()))
        return Fail(name + " could not be read.");
    FilePositionedSource source(file);
    ts::TsProgramInfo info;
    if (!ts::ScanPrograms(source, &info) || info.layout.stride != kPacket || !info.hasStart)
        return Fail(name + " is damaged or no transport stream.");
    const std::int64_t durationMs = ts::ScanDurationMs(source, info);
    PieceTimes times;
    if (!ResolveTimes(piece, durationMs, &times, &outcome_->error))
        return false;
    const std::int64_t size = source.Size();
    // Counts whole packets only: a first packet at 0 and a size of 1000 give 940.
    const std::int64_t fileEnd = info.layout.first + (size - info.layout.first) / kPacket * kPacket;
    Cut cut;
    if (!FindCut(piece.path, info, times, fileEnd, &cut))
        return Fail(name + " holds no key frame to cut at.");
    // Cut at the first frame, the clip keeps what comes before it too (the
    // first second's telemetry lies just ahead of the frame).
    if (cut.fromStart)
        cut.startPos = info.layout.first;
    // The tables go out before any copied packet, so a player knows the streams from the start.
    if (index == 0) {
        streams_ = info.elementaryPids;
        telemetryPid_ = info.telemetryPid;
        outcome_->cutFromMs = cut.cutMs;
        if (!WriteTables(source, info.layout))
            return Fail(name + " is damaged or no transport stream.");
    } else if (info.elementaryPids != streams_ || info.telemetryPid != telemetryPid_) {
        return Fail(name + " does not hold the same streams as the first recording.");
    }
    // This piece's key frame follows on from where the clip ends.
    shift_ = index == 0 ? 0 : ((outEnd_ - cut.startPts) % kWrap + kWrap) % kWrap;
    for (PidState& s : pids_) {
        s.started = false;
        s.left = -1;
        s.ccShift = index == 0 ? 0 : -1;
    }

    ts::TsPacketReader reader;
    if (!reader.Start(&source, ts::TsLayout{kPacket, cut.startPos}, fileEnd, 1 << 20))
        return Fail(name + " could not be read.");
    std::int64_t maxPts = cut.endPts;  // in source ticks, past the copied PES
    const double span = static_cast<double>(std::max<std::int64_t>(1, cut.endPos - cut.startPos));
    std::uint8_t p[kPacket];
    std::vector<int> open;  // PIDs carried on past the end
    bool past = false;
    while (const std::uint8_t* in = reader.Next()) {
        const std::int64_t pos = reader.Position() - kPacket;
        const int pid = PidOf(in);
        // Null packets are mere stuffing, so they are dropped.
        if (pid == 0x1FFF)
            continue;
        PidState& s = pids_[pid];
        const bool table = pid < 0x20 || std::find(tablePids_.begin(), tablePids_.end(), pid) != tablePids_.end();
        // At the end, note the PIDs whose PES is still incomplete. Their remaining packets are
        // copied, while new units are not.
        if (pos >= cut.endPos && !past) {
            past = true;
            for (int q = 0; q < 8192; ++q)
                if (pids_[q].started && pids_[q].pes && pids_[q].left != 0)
                    open.push_back(q);
        }
        if (past) {
            auto it = std::find(open.begin(), open.end(), pid);
            if (it == open.end())
                continue;
            // A new unit shows that the open PES before it is complete. The packet itself belongs
            // to what comes after the clip and is left out.
            if (UnitStart(in) || table) {
                open.erase(it);
                if (open.empty())
                    break;
                continue;
            }
        } else if (UnitStart(in)) {
            // Packets ahead of a PID's first unit start would be the tail of a PES begun before
            // the cut, so the branch below drops them.
            s.started = true;
        } else if (!s.started) {
            continue;
        }
        // The times and counters are changed in this copy, as the reader's packet is read-only.
        std::memcpy(p, in, kPacket);
        int offset = 0, length = 0;
        const bool payload = ts::TsPayload(p, &offset, &length);
        if (UnitStart(p) && payload) {
            const std::uint8_t* e = p + offset;
            s.pes = !table && length >= 6 && e[0] == 0 && e[1] == 0 && e[2] == 1;
            const int declared = s.pes ? (e[4] << 8) | e[5] : 0;
            // The declared length leaves out the first 6 bytes, and 0 means open-ended. A declared
            // 500 gives 506, which full 184-byte payloads bring to 322, 138 and 0.
            s.left = declared > 0 ? 6 + declared : -1;
            if (s.pes) {
                const std::int64_t pts = ShiftPes(p, offset, length, shift_);
                if (pts >= 0 && ((pts - cut.startPts) % kWrap + kWrap) % kWrap > ((maxPts - cut.startPts) % kWrap + kWrap) % kWrap &&
                    ((pts - cut.startPts) % kWrap + kWrap) % kWrap < 90 * 60000)
                    maxPts = pts;
            }
        }
        // A PES of known length closes as soon as its last byte is copied, without waiting for the
        // PID's next unit.
        if (payload && s.left > 0) {
            s.left = std::max<std::int64_t>(0, s.left - length);
            if (s.left == 0 && past) {
                auto it = std::find(open.begin(), open.end(), pid);
                if (it != open.end())
                    open.erase(it);
            }
        }
        // Done for packets without payload too, since a PCR may travel in an adaptation field
        // alone.
        if (shift_ != 0)
            ShiftPcr(p, shift_);
        if (index > 0 && HasPayload(p)) {
            // Fixed once for each PID and piece. After a last counter of 9, a source counter of 4
            // gives a shift of 6, so 4 becomes 10 and 5 becomes 11. A PID not written before keeps
            // its own counters.
            if (s.ccShift < 0)
                s.ccShift = s.lastCc < 0 ? 0 : ((s.lastCc + 1 - (p[3] & 0x0F)) & 0x0F);
        }
        if (s.ccShift > 0)
            p[3] = static_cast<std::uint8_t>((p[3] & 0xF0) | (((p[3] & 0x0F) + s.ccShift) & 0x0F));
        s.lastCc = p[3] & 0x0F;
        if (!Put(p))
            return false;
        // The share passes 1 while open PES are being finished; Report clamps it.
        if (!ticker_->Report(index, static_cast<double>(pos - cut.startPos) / span))
            return false;
        if (past && open.empty())
            break;
    }
    if (reader.Failed() || !watch.Unchanged())
        return Fail(name + " changed, vanished or could not be read while it was being copied.");
    // Audio may run a little past the video's end: the next piece starts
    // after both.
    const std::int64_t length = std::max(((cut.endPts - cut.startPts) % kWrap + kWrap) % kWrap,
                                         ((maxPts - cut.startPts) % kWrap + kWrap) % kWrap);
    // Only the video's span counts towards the reported length, so an audio tail does not lengthen
    // it.
    lengthTicks_ += ((cut.endPts - cut.startPts) % kWrap + kWrap) % kWrap;
    outEnd_ = (cut.startPts + shift_ + length) % kWrap;
    outcome_->durationMs = lengthTicks_ / 90;
    return ticker_->Report(index, 1.0, true);
}

// The records of the telemetry packets the clip holds, read back from it.
bool ClipRecords(const std::string& path, int pid, std::vector<GPSRecord>* records)
{
    // Opens the clip by its path, so everything must have been flushed to the file first.
    platform::PositionedFile file;
    if (!file.Open(path.c_str()))
        return false;
    FilePositionedSource source(file);
    ts::TsPesPass pass;
    if (!pass.Start(&source, ts::TsLayout{kPacket, 0}, source.Size(), pid))
        return false;
    ts::TsPes pes;
    while (pass.Next(&pes))
        if (pes.size == kTsTelemetryPayloadSize && pes.payload) {
            // Copied bytewise, as the record may lie unaligned in the payload. Payloads of another
            // size are skipped.
            GPSRecord r;
            std::memcpy(&r, pes.payload + kTsRecordOffset, sizeof r);
            records->push_back(r);
        }
    return !pass.Failed();
}

}  // namespace

bool WriteTsPieces(const std::vector<ClipPiece>& pieces, const std::string& tempPath, const std::string& outName,
                   int fd, ProgressTicker* ticker, ClipOutcome* outcome)
{
    TsClip clip(fd, ticker, outcome);
    clip.outName = outName;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (!clip.Piece(i, pieces[i]))
            return false;
    if (!clip.Flush())
        return false;
    // Without a telemetry stream the PID is -1 and the records stay empty.
    if (clip.TelemetryPid() >= 0 && !ClipRecords(tempPath, clip.TelemetryPid(), &outcome->records)) {
        outcome->error = outName + " could not be read back.";
        return false;
    }
    return true;
}

}  // namespace exporting::clip
