#pragma once
// Byte-built MP4 files for the walker tests and the fuzz seeds: atoms with
// 32- or 64-bit sizes, raw headers with any declared size, GPS records.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "telemetry/gps_record.h"

namespace mp4 {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Be32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

inline Bytes Be64(std::uint64_t v)
{
    Bytes hi = Be32(static_cast<std::uint32_t>(v >> 32));
    Bytes lo = Be32(static_cast<std::uint32_t>(v));
    hi.insert(hi.end(), lo.begin(), lo.end());
    return hi;
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

inline Bytes Zeros(std::size_t n)
{
    return Bytes(n, 0);
}

// A header declaring any size, whatever follows it.
inline Bytes Header(std::uint32_t size, const char* type)
{
    return Cat({Be32(size), Bytes(type, type + 4)});
}

// A header with size field 1 and the given 64-bit size.
inline Bytes Header64(std::uint64_t size, const char* type)
{
    return Cat({Header(1, type), Be64(size)});
}

inline Bytes Atom(const char* type, const Bytes& payload)
{
    return Cat({Header(static_cast<std::uint32_t>(8 + payload.size()), type), payload});
}

inline Bytes Atom64(const char* type, const Bytes& payload)
{
    return Cat({Header64(16 + payload.size(), type), payload});
}

// A record with a valid fix, its index in the latitude so order shows.
inline GPSRecord MakeRecord(int index, int hour = 12, int minute = 0, int second = 0)
{
    GPSRecord r{};
    r.latitude = 1000.0 + index;
    r.longitude = 10600.0 + index;
    r.latitudeHemisphere = 'N';
    r.longitudeHemisphere = 'E';
    r.status = 'A';
    r.year = 2015;
    r.month = 6;
    r.day = 1;
    r.hour = hour;
    r.minute = minute;
    r.second = second;
    return r;
}

inline Bytes RecordBytes(int count)
{
    Bytes out(static_cast<std::size_t>(count) * sizeof(GPSRecord));
    for (int i = 0; i < count; ++i) {
        GPSRecord r = MakeRecord(i, 12, 0, i % 60);
        std::memcpy(out.data() + static_cast<std::size_t>(i) * sizeof r, &r, sizeof r);
    }
    return out;
}

// moov > udta > children, the layout the camera writes.
inline Bytes Moov(std::initializer_list<Bytes> udtaChildren)
{
    return Atom("moov", Atom("udta", Cat(udtaChildren)));
}

}  // namespace mp4
