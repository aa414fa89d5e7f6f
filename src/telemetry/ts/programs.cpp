#include "telemetry/ts/programs.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include <bitstream/mpeg/pes.h>
#include <bitstream/mpeg/psi.h>
#include <bitstream/mpeg/psi/pat.h>
#include <bitstream/mpeg/psi/pmt.h>
#include <bitstream/mpeg/ts.h>

#include "telemetry/ts_demuxer.h"

namespace ts {

namespace {

// The tables and each stream's first PES are looked for this far.
constexpr std::int64_t kHeadBytes = 4 << 20;
// Beyond this much, one PES per stream is enough for the start.
constexpr std::int64_t kStartBytes = 1 << 20;
constexpr std::int64_t kLayoutProbeBytes = 64 << 10;
constexpr std::size_t kChunk = 256 << 10;
constexpr int kPidCount = 8192;
// The earliest presentation time is looked for among the first PES of each
// stream, not just the first one: with B-frames a later picture is shown
// before the first one decoded. Sparse streams have fewer than this near
// the start.
constexpr int kStartSamples = 8;
constexpr std::uint64_t kPtsMask = (std::uint64_t{1} << 33) - 1;
// Tail windows tried in turn until one holds a presentation time.
constexpr std::int64_t kTailWindows[] = {1 << 20, 16 << 20};

// Signed distance from `from` to `to` on the 33-bit clock, which wraps.
std::int64_t PtsDelta(std::uint64_t to, std::uint64_t from)
{
    const std::uint64_t d = (to - from) & kPtsMask;
    return d >= (std::uint64_t{1} << 32) ? static_cast<std::int64_t>(d) - (std::int64_t{1} << 33)
                                         : static_cast<std::int64_t>(d);
}

}  // namespace

bool PesHasOptionalHeader(std::uint8_t streamId)
{
    switch (streamId) {
    case PES_STREAM_ID_PSM:
    case PES_STREAM_ID_PADDING:
    case PES_STREAM_ID_PRIVATE_2:
    case PES_STREAM_ID_ECM:
    case PES_STREAM_ID_EMM:
    case PES_STREAM_ID_DSMCC:
    case PES_STREAM_ID_H222_1_E:
    case PES_STREAM_ID_PSD:
        return false;
    default:
        return true;
    }
}

namespace {

// Program association and program map sections are at most 1024 bytes; the
// walkers below count their entries in a byte.
bool IsWholeSection(const std::uint8_t* section)
{
    return psi_validate(section) && psi_get_syntax(section) &&
           psi_get_length(section) + PSI_HEADER_SIZE <= PSI_MAX_SIZE + PSI_HEADER_SIZE;
}

struct FreeSection {
    void operator()(std::uint8_t* section) const { std::free(section); }
};
using Section = std::unique_ptr<std::uint8_t, FreeSection>;

// The PSI sections of one PID, gathered across its packets by biTStream.
class SectionGatherer {
public:
    SectionGatherer() { psi_assemble_init(&buffer_, &used_); }
    ~SectionGatherer() { psi_assemble_reset(&buffer_, &used_); }
    SectionGatherer(const SectionGatherer&) = delete;
    SectionGatherer& operator=(const SectionGatherer&) = delete;

    // Hands each section this packet completes to `take`.
    template <typename Take>
    void Push(const std::uint8_t* packet, Take&& take)
    {
        int offset = 0;
        int length = 0;
        if (ts_get_transporterror(packet)) {
            psi_assemble_reset(&buffer_, &used_);
            return;
        }
        if (!TsPayload(packet, &offset, &length))
            return;
        const int cc = ts_get_cc(packet);
        if (lastCc_ >= 0 && ts_check_duplicate(static_cast<std::uint8_t>(cc), static_cast<std::uint8_t>(lastCc_)))
            return;
        if (lastCc_ >= 0 && ts_check_discontinuity(static_cast<std::uint8_t>(cc), static_cast<std::uint8_t>(lastCc_)))
            psi_assemble_reset(&buffer_, &used_);
        lastCc_ = cc;

        const std::uint8_t* payload = packet + offset;
        if (!ts_get_unitstart(packet)) {
            // Only a section already begun goes on here.
            if (!psi_assemble_empty(&buffer_, &used_))
                Feed(payload, length, false, take);
            return;
        }
        const int pointer = payload[0];
        if (1 + pointer > length) {
            psi_assemble_reset(&buffer_, &used_);
            return;
        }
        // The bytes before the pointed-to start end the section in progress;
        // one that does not end there is damaged.
        if (!psi_assemble_empty(&buffer_, &used_)) {
            if (pointer > 0)
                Feed(payload + 1, pointer, false, take);
            psi_assemble_reset(&buffer_, &used_);
        }
        Feed(payload + 1 + pointer, length - 1 - pointer, true, take);
    }

private:
    template <typename Take>
    void Feed(const std::uint8_t* data, int length, bool many, Take&& take)
    {
        auto left = static_cast<std::uint8_t>(length);
        while (left > 0) {
            Section section(psi_assemble_payload(&buffer_, &used_, &data, &left));
            if (section)
                take(section.get());
            if (!many)
                break;
        }
    }

    std::uint8_t* buffer_ = nullptr;
    std::uint16_t used_ = 0;
    int lastCc_ = -1;
};

// The program numbers' map PIDs, from a program association section.
void ReadPat(std::uint8_t* section, std::vector<std::uint16_t>* mapPids)
{
    if (!IsWholeSection(section) || psi_get_tableid(section) != PAT_TABLE_ID || !pat_validate(section) ||
        !psi_check_crc(section))
        return;
    for (int n = 0; n < 256; ++n) {
        const std::uint8_t* program = pat_get_program(section, static_cast<std::uint8_t>(n));
        if (!program)
            break;
        // Program 0 points at the network information table.
        if (patn_get_program(program) == 0)
            continue;
        const std::uint16_t pid = patn_get_pid(program);
        if (std::find(mapPids->begin(), mapPids->end(), pid) == mapPids->end())
            mapPids->push_back(pid);
    }
}

bool IsTelemetryStream(std::uint8_t* es)
{
    const std::uint8_t type = pmtn_get_streamtype(es);
    if (type != kTelemetryStreamType)
        return false;
    std::uint8_t* descs = pmtn_get_descs(es);
    for (std::uint16_t n = 0;; ++n) {
        const std::uint8_t* desc = descs_get_desc(descs, n);
        if (!desc)
            return false;
        if (desc_get_tag(desc) == kRegistrationDescriptorTag &&
            IsTelemetryRegistration(type, desc + DESC_HEADER_SIZE, desc_get_length(desc)))
            return true;
    }
}

// False when the section is no valid program map. `listed` marks the PIDs
// already in info->elementaryPids.
bool ReadPmt(std::uint8_t* section, TsProgramInfo* info, std::vector<bool>* listed)
{
    // pmt_validate checks the table id, the CRC and that every descriptor
    // loop ends exactly where the next entry begins.
    if (!IsWholeSection(section) || !pmt_validate(section))
        return false;
    for (int n = 0; n < 256; ++n) {
        std::uint8_t* es = pmt_get_es(section, static_cast<std::uint8_t>(n));
        if (!es)
            break;
        const std::uint16_t pid = pmtn_get_pid(es);
        if (!(*listed)[pid]) {
            (*listed)[pid] = true;
            info->elementaryPids.push_back(pid);
        }
        if (info->telemetryPid < 0 && IsTelemetryStream(es))
            info->telemetryPid = pid;
    }
    return true;
}

std::vector<bool> ElementaryPids(const TsProgramInfo& info)
{
    std::vector<bool> elementary(kPidCount, false);
    for (std::uint16_t pid : info.elementaryPids)
        elementary[pid] = true;
    return elementary;
}

}  // namespace

bool TsPayload(const std::uint8_t* packet, int* offset, int* length)
{
    if (!ts_has_payload(packet))
        return false;
    int at = TS_HEADER_SIZE;
    if (ts_has_adaptation(packet))
        at += 1 + ts_get_adaptation(packet);
    if (at >= kTsPacketSize)
        return false;
    *offset = at;
    *length = kTsPacketSize - at;
    return true;
}

bool PesStartPts(const std::uint8_t* payload, int length, std::uint64_t* pts)
{
    if (length < PES_HEADER_SIZE_PTS || !pes_validate(payload) || !PesHasOptionalHeader(pes_get_streamid(payload)))
        return false;
    if (!pes_validate_header(payload) || !pes_has_pts(payload) || pes_get_headerlength(payload) < PES_HEADER_TS_SIZE)
        return false;
    *pts = pes_get_pts(payload) & kPtsMask;
    return true;
}

bool ScanPrograms(const PositionedSource& file, TsProgramInfo* info)
{
    *info = TsProgramInfo{};
    const std::int64_t size = file.Size();
    if (size < kTsPacketSize)
        return false;
    const auto probeBytes = static_cast<std::size_t>(std::min<std::int64_t>(size, kLayoutProbeBytes));
    std::unique_ptr<std::uint8_t[]> probe(new (std::nothrow) std::uint8_t[probeBytes]);
    if (!probe)
        return false;
    const ReadResult got = file.ReadAt(0, probe.get(), probeBytes);
    if (got.error)
        info->readErrorAt = static_cast<std::int64_t>(got.size);
    if (got.error || got.size == 0 || !FindTsLayout(probe.get(), got.size, &info->layout))
        return false;
    probe.reset();

    TsPacketReader reader;
    if (!reader.Start(&file, info->layout, std::min(size, info->layout.first + kHeadBytes), kChunk))
        return false;

    bool patSeen = false;
    // Per PID: the gatherer of its program map, and whether one was read.
    std::vector<std::int16_t> mapSlot(kPidCount, -1);
    std::vector<bool> mapRead(kPidCount, false);
    std::vector<bool> listed(kPidCount, false);
    std::size_t mapCount = 0;
    std::size_t mapsRead = 0;
    SectionGatherer pat;
    std::vector<std::unique_ptr<SectionGatherer>> maps;
    std::vector<std::uint8_t> samples(kPidCount, 0);
    std::vector<std::pair<std::uint16_t, std::uint64_t>> times;
    std::uint64_t scanned = 0;

    auto done = [&] {
        if (!patSeen || mapsRead < mapCount)
            return false;
        const int enough = reader.Position() - info->layout.first < kStartBytes ? kStartSamples : 1;
        for (std::uint16_t pid : info->elementaryPids) {
            if (samples[pid] < enough)
                return false;
        }
        return true;
    };

    while (const std::uint8_t* packet = reader.Next()) {
        const std::uint16_t pid = ts_get_pid(packet);
        if (pid == PAT_PID) {
            std::vector<std::uint16_t> programMaps;
            pat.Push(packet, [&](std::uint8_t* section) { ReadPat(section, &programMaps); });
            for (std::uint16_t mapPid : programMaps) {
                if (mapPid == PAT_PID || mapSlot[mapPid] >= 0)
                    continue;
                mapSlot[mapPid] = static_cast<std::int16_t>(maps.size());
                maps.emplace_back(new (std::nothrow) SectionGatherer);
                if (!maps.back())
                    return false;
                ++mapCount;
            }
            patSeen = mapCount > 0;
            continue;
        }
        if (mapSlot[pid] >= 0) {
            if (mapRead[pid])
                continue;
            maps[static_cast<std::size_t>(mapSlot[pid])]->Push(packet, [&](std::uint8_t* section) {
                if (!mapRead[pid] && ReadPmt(section, info, &listed)) {
                    mapRead[pid] = true;
                    ++mapsRead;
                }
            });
            if (done())
                break;
            continue;
        }
        int offset = 0;
        int length = 0;
        std::uint64_t pts = 0;
        if (samples[pid] < kStartSamples && ts_get_unitstart(packet) && TsPayload(packet, &offset, &length) &&
            PesStartPts(packet + offset, length, &pts)) {
            ++samples[pid];
            times.emplace_back(pid, pts);
        }
        // Checked now and then: the test walks every stream.
        if ((++scanned & 63) == 0 && done())
            break;
    }
    // What the start held could not all be read: the tables may lie behind.
    if (reader.ReadErrorAt() >= 0) {
        info->readErrorAt = reader.ReadErrorAt();
        return false;
    }
    if (mapsRead == 0)
        return false;
    info->programMap = true;

    const std::vector<bool> elementary = ElementaryPids(*info);
    for (const auto& [pid, pts] : times) {
        if (!elementary[pid])
            continue;
        if (!info->hasStart || PtsDelta(pts, info->startPts) < 0)
            info->startPts = pts;
        info->hasStart = true;
    }
    return true;
}

std::int64_t ScanDurationMs(const PositionedSource& file, const TsProgramInfo& info, std::int64_t* readErrorAt)
{
    if (readErrorAt)
        *readErrorAt = -1;
    const std::int64_t size = file.Size();
    if (!info.hasStart || size < 0)
        return -1;
    const std::vector<bool> elementary = ElementaryPids(info);
    for (std::int64_t window : kTailWindows) {
        TsLayout tail = info.layout;
        tail.first = std::max(info.layout.first, size - window);
        TsPacketReader reader;
        if (!reader.Start(&file, tail, size, kChunk))
            return -1;
        std::int64_t latest = -1;
        while (const std::uint8_t* packet = reader.Next()) {
            int offset = 0;
            int length = 0;
            std::uint64_t pts = 0;
            if (ts_get_unitstart(packet) && TsPayload(packet, &offset, &length) &&
                PesStartPts(packet + offset, length, &pts) && elementary[ts_get_pid(packet)])
                latest = std::max(latest, PtsDelta(pts, info.startPts));
        }
        // The end of the file could not be read: its latest time is unknown.
        if (reader.ReadErrorAt() >= 0) {
            if (readErrorAt)
                *readErrorAt = reader.ReadErrorAt();
            return -1;
        }
        if (latest >= 0)
            return latest / 90;
        if (tail.first == info.layout.first)
            break;
    }
    return -1;
}

}  // namespace ts
