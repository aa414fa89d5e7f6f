#pragma once
// The path line's rule, as rows of move_pos calls and the line they leave:
// both map pages must draw the same line from the same calls.

#include <vector>

namespace maptest {

struct Move {
    const char* lat;
    const char* lng;
};

struct PathCase {
    const char* label;
    std::vector<Move> moves;
    const char* path;  // the line's points as JSON, [lat, lng] each
};

inline const std::vector<PathCase>& PathCases()
{
    static const std::vector<PathCase> cases = {
        {"one call, rounded to four decimals", {{"10.123456", "106.654321"}}, "[[10.1235,106.6543]]"},
        {"three close calls leave two points",
         {{"10.800000", "106.700000"}, {"10.800200", "106.700200"}, {"10.800400", "106.700400"}},
         "[[10.8,106.7],[10.8004,106.7004]]"},
        {"a jump from the point before the last clears the line",
         {{"10.800000", "106.700000"}, {"10.800200", "106.700200"}, {"10.800400", "106.700400"},
          {"10.820000", "106.700000"}},
         "[[10.82,106.7]]"},
        {"steps between the limits add points",
         {{"10.800000", "106.700000"}, {"10.803000", "106.700000"}, {"10.806000", "106.700000"}},
         "[[10.8,106.7],[10.803,106.7],[10.806,106.7]]"},
        {"only the point before the last is compared",
         {{"10.800000", "106.700000"}, {"10.850000", "106.700000"}, {"10.800300", "106.700000"}},
         "[[10.8,106.7],[10.8003,106.7]]"},
        {"the distance sums both axes: each under 0.001, together over",
         {{"10.800000", "106.700000"}, {"10.800100", "106.700100"}, {"10.800600", "106.700600"}},
         "[[10.8,106.7],[10.8001,106.7001],[10.8006,106.7006]]"},
        {"the distance sums both axes: each under 0.01, together over",
         {{"10.800000", "106.700000"}, {"10.800100", "106.700100"}, {"10.806000", "106.706000"}},
         "[[10.806,106.706]]"},
        {"a diagonal step between the limits adds a point",
         {{"10.800000", "106.700000"}, {"10.800100", "106.700100"}, {"10.804000", "106.704000"}},
         "[[10.8,106.7],[10.8001,106.7001],[10.804,106.704]]"},
    };
    return cases;
}

// Calls that a zero (as the page compares it) in either place leaves without effect.
inline const std::vector<Move>& ZeroMoves()
{
    static const std::vector<Move> moves = {
        {"0.000000", "106.693333"}, {"10.775000", "0.000000"}, {"0", "0"}, {"-0.0", "10.5"}, {"10.5", "0e0"}};
    return moves;
}

}  // namespace maptest
