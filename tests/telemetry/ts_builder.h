#pragma once
// Small transport streams built in memory for the demuxer tests, with
// biTStream's setters: PAT, PMT (with any ES_info descriptors), PES, and the
// 128-byte telemetry payload that holds a GPS record at byte 40.

#include <cstdint>
#include <cstring>
#include <vector>

#include <bitstream/mpeg/pes.h>
#include <bitstream/mpeg/psi.h>
#include <bitstream/mpeg/psi/pat.h>
#include <bitstream/mpeg/psi/pmt.h>
#include <bitstream/mpeg/ts.h>

#include "telemetry/gps_record.h"

namespace tsb {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kPmtPid = 0x1000;
constexpr std::uint16_t kVideoPid = 0x100;
constexpr std::uint16_t kTelemetryPid = 0x300;
constexpr std::uint8_t kPrivateStream1 = 0xBD;
constexpr std::uint8_t kVideoStreamId = 0xE0;

// The registration descriptor the camera writes: TCTP, E1, then three
// bytes nobody reads.
inline Bytes Registration(std::uint8_t afterTctp = 0xE1)
{
    return {0x05, 8, 'T', 'C', 'T', 'P', afterTctp, 0x01, 0x00, 0x00};
}

struct Es {
    std::uint8_t type;
    std::uint16_t pid;
    Bytes descriptors;  // the whole ES_info loop
};

inline GPSRecord Record(int i)
{
    GPSRecord r{};
    r.latitude = 1046.5 + i;
    r.longitude = 10641.6 + i;
    r.latitudeHemisphere = 'N';
    r.longitudeHemisphere = 'E';
    r.status = 'A';
    r.hour = 8;
    r.minute = 30;
    r.second = i;
    r.year = 2024;
    r.month = 5;
    r.day = 1;
    return r;
}

// 40 header bytes the reader skips (filled, so a wrong offset shows), then
// the record; `size` other than 128 cuts or pads the end.
inline Bytes TelemetryPayload(int i, std::size_t size = 128)
{
    Bytes p(40, static_cast<std::uint8_t>(0xA0 + i));
    const GPSRecord r = Record(i);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
    p.insert(p.end(), b, b + sizeof r);
    p.resize(size, 0);
    return p;
}

class Stream {
public:
    // One packet with `data` as its payload (at most 184 bytes); the rest
    // of the packet is adaptation-field stuffing.
    void Packet(std::uint16_t pid, bool unitStart, const std::uint8_t* data, std::size_t size)
    {
        std::uint8_t p[TS_SIZE];
        ts_init(p);
        ts_set_pid(p, pid);
        ts_set_cc(p, cc_[pid]++ & 0xF);
        ts_set_payload(p);
        if (unitStart)
            ts_set_unitstart(p);
        const std::size_t room = TS_SIZE - TS_HEADER_SIZE;
        if (size < room)
            ts_set_adaptation(p, static_cast<std::uint8_t>(room - size - 1));
        std::memcpy(p + TS_SIZE - size, data, size);
        packets_.insert(packets_.end(), p, p + TS_SIZE);
    }

    void Section(std::uint16_t pid, const Bytes& section)
    {
        Bytes data;
        data.push_back(0);  // pointer_field
        data.insert(data.end(), section.begin(), section.end());
        Split(pid, data);
    }

    void Pat(std::uint16_t pmtPid = kPmtPid)
    {
        std::uint8_t s[PSI_MAX_SIZE + PSI_HEADER_SIZE] = {};
        pat_init(s);
        psi_set_tableidext(s, 1);
        psi_set_current(s);
        pat_set_length(s, PAT_PROGRAM_SIZE);
        std::uint8_t* program = pat_get_program(s, 0);
        patn_init(program);
        patn_set_program(program, 1);
        patn_set_pid(program, pmtPid);
        psi_set_crc(s);
        Section(0, Bytes(s, s + psi_get_length(s) + PSI_HEADER_SIZE));
    }

    void Pmt(const std::vector<Es>& streams, std::uint16_t pmtPid = kPmtPid, bool goodCrc = true)
    {
        Section(pmtPid, PmtSection(streams, goodCrc));
    }

    static Bytes PmtSection(const std::vector<Es>& streams, bool goodCrc = true)
    {
        std::uint8_t s[PSI_PRIVATE_MAX_SIZE + PSI_HEADER_SIZE] = {};
        pmt_init(s);
        psi_set_tableidext(s, 1);
        psi_set_current(s);
        pmt_set_pcrpid(s, kVideoPid);
        pmt_set_desclength(s, 0);
        std::size_t length = PMT_HEADER_SIZE;
        for (const Es& es : streams) {
            std::uint8_t* n = s + length;
            pmtn_init(n);
            pmtn_set_streamtype(n, es.type);
            pmtn_set_pid(n, es.pid);
            pmtn_set_desclength(n, static_cast<std::uint16_t>(es.descriptors.size()));
            if (!es.descriptors.empty())
                std::memcpy(n + PMT_ES_SIZE, es.descriptors.data(), es.descriptors.size());
            length += PMT_ES_SIZE + es.descriptors.size();
        }
        pmt_set_length(s, static_cast<std::uint16_t>(length - PMT_HEADER_SIZE));
        psi_set_crc(s);
        Bytes section(s, s + psi_get_length(s) + PSI_HEADER_SIZE);
        if (!goodCrc)
            section.back() ^= 0xFF;
        return section;
    }

    // The camera's layout: video and telemetry streams, telemetry marked.
    void Tables(const Bytes& telemetryDescriptors = Registration(), std::uint8_t telemetryType = 0x06)
    {
        Pat();
        Pmt({{0x1B, kVideoPid, {}}, {telemetryType, kTelemetryPid, telemetryDescriptors}});
    }

    // A PES; `bounded` false leaves PES_packet_length 0 (open-ended).
    static Bytes PesBytes(std::uint8_t streamId, const Bytes& payload, std::int64_t pts, bool bounded = true)
    {
        std::uint8_t h[PES_HEADER_SIZE_PTS];
        pes_init(h);
        pes_set_streamid(h, streamId);
        pes_set_headerlength(h, 0);
        std::size_t header = PES_HEADER_SIZE_NOPTS;
        if (pts >= 0) {
            pes_set_pts(h, static_cast<std::uint64_t>(pts));
            header = PES_HEADER_SIZE_PTS;
        }
        pes_set_length(h, bounded ? static_cast<std::uint16_t>(header - PES_HEADER_SIZE + payload.size()) : 0);
        Bytes pes(h, h + header);
        pes.insert(pes.end(), payload.begin(), payload.end());
        return pes;
    }

    void Pes(std::uint16_t pid, const Bytes& pes) { Split(pid, pes); }

    void Telemetry(int i, std::int64_t pts = 0, std::size_t size = 128)
    {
        Pes(kTelemetryPid, PesBytes(kPrivateStream1, TelemetryPayload(i, size), pts));
    }

    // A video PES of `size` bytes, spread over several packets.
    void Video(std::int64_t pts, std::size_t size = 500)
    {
        Pes(kVideoPid, PesBytes(kVideoStreamId, Bytes(size, 0x55), pts));
    }

    // The next packet of `pid` is lost: the counter skips one.
    void Lose(std::uint16_t pid) { ++cc_[pid]; }

    void Raw(const Bytes& bytes) { packets_.insert(packets_.end(), bytes.begin(), bytes.end()); }

    // The packets at a stride of 188, or 192 (4-byte prefix) and 204
    // (16 bytes after each packet).
    Bytes Bytes_(int stride = TS_SIZE) const
    {
        if (stride == TS_SIZE)
            return packets_;
        Bytes out;
        for (std::size_t at = 0; at + TS_SIZE <= packets_.size(); at += TS_SIZE) {
            if (stride == 192)
                out.insert(out.end(), {0x00, 0x00, 0x00, 0x00});
            out.insert(out.end(), packets_.begin() + static_cast<long>(at),
                       packets_.begin() + static_cast<long>(at + TS_SIZE));
            if (stride == 204)
                out.insert(out.end(), 16, 0x00);
        }
        return out;
    }
    const Bytes& bytes() const { return packets_; }

private:
    void Split(std::uint16_t pid, const Bytes& data)
    {
        const std::size_t room = TS_SIZE - TS_HEADER_SIZE;
        for (std::size_t at = 0; at < data.size(); at += room) {
            const std::size_t n = data.size() - at < room ? data.size() - at : room;
            Packet(pid, at == 0, data.data() + at, n);
        }
    }

    Bytes packets_;
    std::uint8_t cc_[8192] = {};
};

}  // namespace tsb
