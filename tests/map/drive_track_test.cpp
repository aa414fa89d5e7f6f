// The drive's track as the map page gets it: which points go, how they are
// written, and the address the page reports a click on the track with.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "map/drive_track.h"

namespace {

using mapview::DriveTrackPoint;
using mapview::TrackPick;

// NaN compares false with everything, so a check written as "greater than 90" would let it through
// as a latitude. The tests therefore feed it in separately from infinity and from numbers out of
// range.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The exact text before the first point when colouring by speed is on; the two literals join into
// one. Changing a band limit, a colour or the key order in TrackJson makes the whole table of
// cases fail until this follows.
const char kHead[] = R"({"bySpeed":true,"bands":[[30,"#2b83ba"],[60,"#1a9641"],[90,"#fdae61"],[null,"#d7191c"]],)"
                     R"("none":"#808080","plain":"#5050a0","points":[)";

struct JsonCase {
    const char* label;
    std::vector<DriveTrackPoint> points;
    const char* expectedPoints;  // what follows "points":[
};

// The values go in and come out in the order latitude, longitude, speed, recording, play time.
// Places get six decimals and speeds one, so 106.6933336 becomes 106.693334 and 42.06 becomes
// 42.1. A missing or non-finite speed is written as -1 and the point stays, while a bad coordinate
// drops the point. The limits themselves are valid: 90 and -180 stay, 90.5 and -180.01 go.
TEST(TrackJson, WritesNumbersOnlyAndDropsPointsThatAreNoPlace)
{
    const JsonCase cases[] = {
        {"none", {}, "]}"},
        {"one, rounded", {{10.7750004, 106.6933336, 42.06, 0, 1500}}, "[10.775000,106.693334,42.1,0,1500]]}"},
        {"south and west, no speed", {{-33.86882, -151.2093, -1, 3, 0}}, "[-33.868820,-151.209300,-1,3,0]]}"},
        {"speed no number is none", {{1, 2, kNaN, 0, 7}, {1, 2, kInf, 0, 8}}, "[1.000000,2.000000,-1,0,7],[1.000000,2.000000,-1,0,8]]}"},
        {"NaN and infinite places dropped",
         {{kNaN, 2, 10, 0, 1}, {1, kInf, 10, 0, 2}, {-kInf, 2, 10, 0, 3}, {5, 6, 10, 1, 4}},
         "[5.000000,6.000000,10.0,1,4]]}"},
        {"off the globe dropped", {{90.5, 0, 1, 0, 1}, {0, -180.01, 1, 0, 2}, {90, -180, 1, 0, 3}},
         "[90.000000,-180.000000,1.0,0,3]]}"},
        {"negative index and time held at 0", {{1, 1, 5, -4, -100}}, "[1.000000,1.000000,5.0,0,0]]}"},
        {"large play time", {{1, 1, 5, 12, 36000000}}, "[1.000000,1.000000,5.0,12,36000000]]}"},
    };
    for (const JsonCase& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(mapview::TrackJson(row.points, true), std::string(kHead) + row.expectedPoints);
    }
    const std::string plain = mapview::TrackJson({}, false);
    // rfind with start 0 can match at the beginning alone, so this is a prefix test. An empty
    // track still gives an object with its settings.
    EXPECT_EQ(plain.rfind("{\"bySpeed\":false,", 0), 0u) << plain;
}

// Only digits, signs, points, brackets, commas and our own words: nothing
// that could end the script string it is handed over in.
TEST(TrackJson, HoldsNoCharacterThatNeedsEscaping)
{
    // The factors keep places within 90 and 180 degrees, so range checks drop none of the 200
    // points. Signs, missing speeds and recording numbers vary to bring out different characters.
    std::vector<DriveTrackPoint> points;
    for (int i = 0; i < 200; ++i)
        points.push_back({std::sin(i) * 89.9, std::cos(i) * 179.9, i % 3 ? i * 0.7 : -1, i % 5, i * 1000LL});
    const std::string json = mapview::TrackJson(points, true);
    // The alphabet includes the double quote, colon and # that the JSON itself uses, and a single
    // capital, the S of bySpeed. A new key with another capital has to be added here.
    for (char c : json)
        EXPECT_TRUE(std::string("0123456789-.,[]{}:\"#abcdefghijklmnopqrstuvwxyzS").find(c) != std::string::npos)
            << "character " << static_cast<int>(c);
    EXPECT_EQ(json.find('\\'), std::string::npos);
    EXPECT_EQ(json.find('<'), std::string::npos);
}

drives::TrackPoint Fix(double lat, double lon, double kmh, std::int64_t playMs)
{
    drives::TrackPoint point;
    point.latitude = lat;
    point.longitude = lon;
    point.kmh = kmh;
    point.playMs = playMs;
    return point;
}

TEST(TrackForPage, DropsBadPointsAndKeepsEachPointsRecording)
{
    // Three recordings along a bent road; a bad fix in each.
    std::vector<drives::TrackPoint> points;
    std::vector<int> recordings;
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < 4; ++i) {
            // Numbers the good points 0 to 11 across the recordings, while the play time starts
            // again at 0 in each one. The bad fix comes after the fourth point of each recording.
            const int n = r * 4 + i;
            // A zig-zag of 100 m steps: every point is a corner.
            points.push_back(Fix(10.0 + n * 0.001, 106.0 + (n % 2) * 0.001, 30 + n, i * 1000));
            recordings.push_back(r);
        }
        points.push_back(Fix(kNaN, 106.0, 30, 9000));
        recordings.push_back(r);
    }
    points.push_back(Fix(10.1, 106.1, 50, 0));
    recordings.push_back(-1);  // no recording: not drawn
    const std::vector<DriveTrackPoint> out = mapview::TrackForPage(points, recordings);
    // Sixteen points go in; three without a latitude and one without a recording are dropped.
    // Should the recording numbers not be dropped along with their points, those after the first
    // bad fix would shift. Point 5, for example, must be recording 1 at 1000 ms with 35 km/h.
    ASSERT_EQ(out.size(), 12u);
    for (std::size_t k = 0; k < out.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(out[k].recording, static_cast<int>(k / 4));
        EXPECT_EQ(out[k].playMs, static_cast<std::int64_t>(k % 4) * 1000);
        EXPECT_DOUBLE_EQ(out[k].kmh, 30.0 + k);
        EXPECT_DOUBLE_EQ(out[k].latitude, 10.0 + k * 0.001);
    }
    // Fewer recording indices than points: the rest have none.
    EXPECT_EQ(mapview::TrackForPage(points, {0, 0}).size(), 2u);
    EXPECT_TRUE(mapview::TrackForPage({}, {}).empty());
}

TEST(TrackForPage, AStraightRunKeepsItsEnds)
{
    // The longitude is constant, so the 98 points between the ends add nothing to the shape and
    // go. The ends keep their own times, 0 and 99000 ms, and their recording number 2.
    std::vector<drives::TrackPoint> points;
    for (int i = 0; i < 100; ++i)
        points.push_back(Fix(10.0 + i * 0.0001, 106.0, 40, i * 1000));
    const std::vector<DriveTrackPoint> out = mapview::TrackForPage(points, std::vector<int>(100, 2));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.front().playMs, 0);
    EXPECT_EQ(out.back().playMs, 99000);
    EXPECT_EQ(out.back().recording, 2);
}

// Ten hours of one fix a second, winding (every fix a few metres off the
// line): more than the cap, cut to it, from the drive's first to its last.
TEST(TrackForPage, TenHoursAreCutToTheCapFromEndToEnd)
{
    // Ten hours of 3600 fixes, split into one recording a minute. The last fix, 35999, is thus in
    // recording 599 at 59000 ms, which is what the checks on the last point expect.
    const int n = 36000;
    std::vector<drives::TrackPoint> points;
    std::vector<int> recordings;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double t = i / 3600.0;
        points.push_back(Fix(10.0 + t * 0.1 + 0.0002 * std::sin(i * 0.7), 106.0 + 0.05 * std::sin(t * 3) +
                                 0.0002 * std::cos(i * 1.3), 60, (i % 60) * 1000));
        recordings.push_back(i / 60);
    }
    const std::vector<DriveTrackPoint> out = mapview::TrackForPage(points, recordings);
    EXPECT_LE(out.size(), mapview::kTrackPointCap);
    // The lower bound catches a thinning that meets the cap by throwing away nearly the whole
    // shape.
    EXPECT_GT(out.size(), mapview::kTrackPointCap / 4) << "cut far more than needed";
    ASSERT_FALSE(out.empty());
    EXPECT_DOUBLE_EQ(out.front().latitude, points.front().latitude);
    EXPECT_DOUBLE_EQ(out.front().longitude, points.front().longitude);
    EXPECT_EQ(out.front().recording, 0);
    EXPECT_EQ(out.front().playMs, 0);
    EXPECT_DOUBLE_EQ(out.back().latitude, points.back().latitude);
    EXPECT_DOUBLE_EQ(out.back().longitude, points.back().longitude);
    EXPECT_EQ(out.back().recording, (n - 1) / 60);
    EXPECT_EQ(out.back().playMs, 59000);
    // In the drive's order.
    for (std::size_t k = 1; k < out.size(); ++k)
        ASSERT_LE(out[k - 1].recording, out[k].recording) << k;

    // A smaller cap holds too, even where the tolerance alone would not.
    const std::vector<DriveTrackPoint> few = mapview::TrackForPage(points, recordings, 10);
    EXPECT_LE(few.size(), 10u);
    // Room for both ends is the least a cut track needs, and back() below needs a point to read.
    ASSERT_GE(few.size(), 2u);
    EXPECT_EQ(few.back().recording, (n - 1) / 60);
}

// When taken is false there is no result to compare, so pick is left empty in those rows.
struct PickCase {
    const char* url;
    bool taken;
    TrackPick pick;
};

TEST(TrackPick, OnlyOurOwnFormIsTaken)
{
    // Up to nine digits are accepted for the recording and up to fifteen for the time. The limit
    // is the length, not the value: 1234567890 would fit a 32-bit int but has ten digits. The form
    // must match from the first character to the last, so a prefix, a suffix, swapped fields,
    // capitals or a trailing newline is refused.
    const PickCase cases[] = {
        {"orvana-track:pick?recording=0&ms=0", true, {0, 0}},
        {"orvana-track:pick?recording=12&ms=61500", true, {12, 61500}},
        {"orvana-track:pick?recording=999999999&ms=999999999999999", true, {999999999, 999999999999999}},
        {"orvana-track:pick?recording=1234567890&ms=0", false, {}},
        {"orvana-track:pick?recording=1&ms=1234567890123456", false, {}},
        {"orvana-track:pick?recording=-1&ms=0", false, {}},
        {"orvana-track:pick?recording=1&ms=-5", false, {}},
        {"orvana-track:pick?recording=&ms=5", false, {}},
        {"orvana-track:pick?recording=1&ms=", false, {}},
        {"orvana-track:pick?recording=1&ms=5&x=1", false, {}},
        {"orvana-track:pick?recording=1&ms=5#x", false, {}},
        {"orvana-track:pick?recording=1 &ms=5", false, {}},
        {"orvana-track:pick?ms=5&recording=1", false, {}},
        {"ORVANA-TRACK:pick?recording=1&ms=5", false, {}},
        {"https://example.org/?orvana-track:pick?recording=1&ms=5", false, {}},
        {"orvana-track:pick?recording=1&ms=5\n", false, {}},
        {"", false, {}},
    };
    for (const PickCase& row : cases) {
        SCOPED_TRACE(row.url);
        const auto pick = mapview::ParseTrackPick(row.url);
        ASSERT_EQ(pick.has_value(), row.taken);
        if (pick) {
            EXPECT_EQ(*pick, row.pick);
        }
    }
    const TrackPick back{7, 123456};
    // Writer and parser must agree on the form. An empty optional is unequal to any value, so a
    // refused address fails here without being dereferenced.
    EXPECT_EQ(mapview::ParseTrackPick(mapview::TrackPickUrl(back)), back);
}

}  // namespace
