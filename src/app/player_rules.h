#pragma once
// The arithmetic the player window follows, apart from any window: clock
// read-outs, the progress slider, the cut file name, capture names, seeking,
// speed steps, the progress slider's width and the debounce of the step
// buttons.

#include <cstdint>
#include <functional>
#include <string>

namespace player {

// "HH:MM:SS" and "/HH:MM:SS" of a millisecond count; hours are not limited
// to two digits.
std::string FormatElapsed(std::int64_t ms);
std::string FormatTotal(std::int64_t ms);

struct ClockReading {
    std::int64_t elapsed = 0;
    std::int64_t total = 0;
    int progress = 0;       // progress slider value
    bool unknown = false;   // length or time unknown: range 1, value 0
};

// A transport stream: position share of the stream's duration, in single
// precision as the read-out has always been computed.
ClockReading StreamClock(float position, std::int64_t durationMs);
// A transport stream's total for StreamClock: its stream duration once the
// telemetry pass has told it, libVLC's length until then (0 while that is
// unknown too), so the read-out runs from the first frame on.
std::int64_t StreamTotal(bool durationKnown, std::int64_t streamDuration, std::int64_t mediaLength);
// Any other recording: libVLC's length and time.
ClockReading MediaClock(std::int64_t length, std::int64_t time);

// The first `x / divisor` characters of `name` (all of it when shorter).
std::string CutName(const std::string& name, int x, int divisor);

// The time a progress value (0..100) seeks an MP4 recording to.
std::int64_t SeekTime(std::int64_t length, int value);

// The width the progress slider gets, or 0 to keep its width.
int ProgressWidth(int previousX, int playX, int playWidth);

// The rate after a speed step (1.0 to 4.0 in steps of 1.0).
float FasterRate(float rate);
float SlowerRate(float rate);
// "%1.1f" of the rate.
std::string RateText(float rate);

// A script argument: "%lf" (six decimals) and "%d" as the C locale prints
// them, whatever the user's locale (a decimal comma would reach the map page
// as a different number).
std::string ScriptNumber(double value);
std::string ScriptNumber(int value);

// folder + label without its last four characters + "_" + "%04d.PNG".
std::string CaptureFileName(const std::string& folder, const std::string& label, int number);

// The first capture name from 0001 up to 9997 at which nothing exists, as
// `taken` tells; empty when every one is taken.
std::string FreeCaptureName(const std::string& folder, const std::string& label,
                            const std::function<bool(const std::string&)>& taken);

// A button's action at most once per interval: a press of the same button
// within the interval after the last action ended is a repeat and is
// ignored.
class Debounce {
public:
    static constexpr std::uint64_t kIntervalMs = 300;
    // Whether an action at `now` (milliseconds) goes ahead.
    bool Allow(std::uint64_t now) const;
    // The action that went ahead ended at `now`.
    void Record(std::uint64_t now);

private:
    bool acted_ = false;
    std::uint64_t last_ = 0;
};

}  // namespace player
