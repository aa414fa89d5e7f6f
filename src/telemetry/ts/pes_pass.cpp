/*
 * Turns the transport packets of one PID into whole PES packets, in file order. Start sets the
 * range and the PID, then each Next call pulls packets from the reader until one PES is complete.
 * Begin and Append collect payload bytes in pes_, and Finish parses the header and hands out a
 * view of the payload. A PES with a declared length ends once its bytes are in, an open-ended one
 * at the next unit start or at the end of the range.
 */
#include "telemetry/ts/pes_pass.h"

#include <algorithm>
#include <utility>

#include <bitstream/mpeg/pes.h>
#include <bitstream/mpeg/ts.h>

#include "telemetry/ts/programs.h"

namespace ts {

namespace {

// A PES is at most 6 header bytes and a 16-bit length; an open-ended one
// past that size is not telemetry and is dropped.
constexpr std::size_t kMaxPes = PES_HEADER_SIZE + 0xFFFF;
constexpr std::size_t kReadChunk = 1 << 20;

}  // namespace

bool TsPesPass::Start(const PositionedSource* source, const TsLayout& layout, std::int64_t end, int pid)
{
    pid_ = pid;
    lastCc_ = -1;
    resyncs_ = 0;
    Drop();
    return reader_.Start(source, layout, end, kReadChunk);
}

void TsPesPass::Drop()
{
    gathering_ = false;
    expected_ = 0;
    pes_.clear();
}

void TsPesPass::Begin(const std::uint8_t* data, int length)
{
    Drop();
    gathering_ = true;
    Append(data, length);
}

void TsPesPass::Append(const std::uint8_t* data, int length)
{
    auto n = static_cast<std::size_t>(length);
    if (Bounded())
        n = std::min(n, expected_ - pes_.size());
    // Checked before the copy, so pes_ never grows past 65541 bytes. After the drop, later packets
    // are ignored until the next unit start.
    if (pes_.size() + n > kMaxPes) {
        Drop();
        return;
    }
    const std::size_t before = pes_.size();
    pes_.insert(pes_.end(), data, data + n);
    // True once per PES, when the sixth byte arrives, even if the header is split over packets. A
    // declared length of 100 gives expected_ = 106, and a first payload of 184 bytes is cut back
    // to 106.
    if (before < PES_HEADER_SIZE && pes_.size() >= PES_HEADER_SIZE) {
        if (!pes_validate(pes_.data())) {
            Drop();
            return;
        }
        const std::size_t declared = pes_get_length(pes_.data());
        if (declared > 0) {
            expected_ = PES_HEADER_SIZE + declared;
            if (pes_.size() > expected_)
                pes_.resize(expected_);
        }
    }
}

bool TsPesPass::Finish(TsPes* pes)
{
    // The payload handed out points into done_, so gathering the next PES in pes_ leaves it intact
    // until the following Finish.
    std::swap(pes_, done_);
    gathering_ = false;
    expected_ = 0;
    pes_.clear();

    const std::size_t n = done_.size();
    const std::uint8_t* d = done_.data();
    if (n < PES_HEADER_SIZE || !pes_validate(d) || pes_get_streamid(d) == PES_STREAM_ID_PADDING)
        return false;
    std::size_t header = PES_HEADER_SIZE;
    std::int64_t pts = -1;
    if (PesHasOptionalHeader(pes_get_streamid(d))) {
        if (n < PES_HEADER_SIZE_NOPTS || !pes_validate_header(d))
            return false;
        // A header length of 5 puts the payload at byte 14. The check against n also keeps the
        // time stamp read below inside the held bytes.
        header = PES_HEADER_SIZE_NOPTS + pes_get_headerlength(d);
        if (header > n)
            return false;
        if (pes_has_pts(d) && pes_get_headerlength(d) >= PES_HEADER_TS_SIZE)
            pts = static_cast<std::int64_t>(pes_get_pts(d) & ((std::uint64_t{1} << 33) - 1));
    }
    pes->payload = d + header;
    pes->size = n - header;
    pes->pts = pts;
    return true;
}

bool TsPesPass::Next(TsPes* pes)
{
    for (;;) {
        if (gathering_ && Bounded() && pes_.size() >= expected_) {
            if (Finish(pes))
                return true;
            continue;
        }
        const std::uint8_t* packet = reader_.Next();
        if (!packet) {
            // An open-ended PES ends with the file; a bounded one that is
            // still short was cut off.
            const bool last = gathering_ && !Bounded() && pes_.size() >= PES_HEADER_SIZE && !reader_.Failed();
            if (last && Finish(pes))
                return true;
            Drop();
            return false;
        }
        if (ts_get_pid(packet) != pid_)
            continue;

        if (reader_.Resyncs() != resyncs_) {
            // Bytes were skipped: whatever was being gathered has a hole.
            resyncs_ = reader_.Resyncs();
            // With no previous counter, a packet after the gap cannot pass for a duplicate by
            // chance.
            lastCc_ = -1;
            Drop();
        }
        if (ts_get_transporterror(packet)) {
            Drop();
            continue;
        }
        int offset = 0;
        int length = 0;
        if (!TsPayload(packet, &offset, &length)) {
            // Adaptation-only packets carry nothing and keep the counter;
            // a payload hidden by an overlong adaptation field is damage.
            if (ts_has_payload(packet))
                Drop();
            continue;
        }
        const auto cc = static_cast<std::uint8_t>(ts_get_cc(packet));
        if (lastCc_ >= 0 && ts_check_duplicate(cc, static_cast<std::uint8_t>(lastCc_)))
            continue;
        // A counter of 7 after 5 means a lost packet; 0 after 15 is the normal wrap.
        if (lastCc_ >= 0 && ts_check_discontinuity(cc, static_cast<std::uint8_t>(lastCc_)))
            Drop();
        lastCc_ = cc;

        if (ts_get_unitstart(packet)) {
            const bool ready = gathering_ && !Bounded() && pes_.size() >= PES_HEADER_SIZE;
            bool delivered = false;
            // Finish has to precede Begin, which clears pes_. Begin still runs before returning,
            // because the reader will not deliver this packet again.
            if (ready)
                delivered = Finish(pes);
            Begin(packet + offset, length);
            if (delivered)
                return true;
        } else if (gathering_) {
            Append(packet + offset, length);
        }
    }
}

}  // namespace ts
