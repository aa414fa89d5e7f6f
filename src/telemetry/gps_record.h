#pragma once
// The camera's 88-byte GPS record, stored unchanged in MP4 "fram" atoms and
// in the telemetry packets of transport streams. Read in place, so the
// layout must match the file byte for byte (little-endian hosts only).

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct GPSRecord {
    double latitude;        // ddmm.mmmm
    double longitude;       // dddmm.mmmm
    std::uint8_t unused1[28];
    char latitudeHemisphere;   // 'N' or 'S'
    char longitudeHemisphere;  // 'E' or 'W'
    char status;               // 'A' is a valid fix
    std::uint8_t unused2;
    std::int32_t hour;
    std::int32_t minute;
    std::int32_t second;
    std::int32_t timeWord4;
    std::int32_t year;   // all digits
    std::int32_t month;  // 1 to 12
    std::int32_t day;
    std::uint8_t unused3[12];
};
#pragma pack(pop)

static_assert(sizeof(GPSRecord) == 88, "GPSRecord must be 88 bytes");
static_assert(offsetof(GPSRecord, latitude) == 0);
static_assert(offsetof(GPSRecord, longitude) == 8);
static_assert(offsetof(GPSRecord, latitudeHemisphere) == 44);
static_assert(offsetof(GPSRecord, longitudeHemisphere) == 45);
static_assert(offsetof(GPSRecord, status) == 46);
static_assert(offsetof(GPSRecord, hour) == 48);
static_assert(offsetof(GPSRecord, minute) == 52);
static_assert(offsetof(GPSRecord, second) == 56);
static_assert(offsetof(GPSRecord, timeWord4) == 60);
static_assert(offsetof(GPSRecord, year) == 64);
static_assert(offsetof(GPSRecord, month) == 68);
static_assert(offsetof(GPSRecord, day) == 72);

// G-sensor records are only stepped over.
constexpr std::int64_t kGSensorRecordSize = 40;

// Where the map starts when a recording has no position (ddmm.mmmm).
constexpr double DEFAULT_LATITUDE = 1046.5;
constexpr double DEFAULT_LONGITUDE = 10641.6;
