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
// A transport stream whose length nobody knows (its end could not be read,
// by the pass nor by libVLC): libVLC's time, and a total told from its time
// and its position (which libVLC takes from the bytes read), once the
// position is past 1 %.
ClockReading StreamClockWithoutLength(float position, std::int64_t time);
// Any other recording: libVLC's length and time.
ClockReading MediaClock(std::int64_t length, std::int64_t time);
// Stopped, libVLC answers a position of -1 and a time of -1 or 0: the
// read-out and the slider stand at the start, the total as it was.
ClockReading StoppedClock(ClockReading reading);

// The first `x / divisor` characters of `text` (all of it when shorter),
// counted and cut as UTF-8 characters, never inside one.
std::string CutName(const std::string& text, int x, int divisor);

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

// folder + name without its last four characters + "_" + "%04d.PNG". The
// name is the recording's whole file name, as the file system spells it.
std::string CaptureFileName(const std::string& folder, const std::string& name, int number);

// The first capture name from 0001 up to 9997 at which nothing exists, as
// `taken` tells; empty when every one is taken.
std::string FreeCaptureName(const std::string& folder, const std::string& name,
                            const std::function<bool(const std::string&)>& taken);

// The player's keyboard shortcuts, apart from the toolkit's key codes.
enum class Key { kOther, kSpace, kLeft, kRight, kUp, kDown, kEscape, kNumpadAdd, kNumpadSubtract };
enum class Shortcut {
    kNone,
    kPlayPause,
    kStop,
    kNext,
    kPrevious,
    kSeekBack,
    kSeekForward,
    kVolumeUp,
    kVolumeDown,
    kFaster,
    kSlower,
    kCapture,
    kExpand,
    kCloseCapture,
    kMarkIn,
    kMarkOut,
};
// `character` is what the key types (0 for none); `withCommand` is true
// when Control, Alt or Meta is held: those combinations stay the focused
// control's (a text field's Control+A, the window manager's Alt keys).
Shortcut ShortcutFor(Key key, char32_t character, bool withCommand);

// Seek and volume steps of the keys.
constexpr std::int64_t kSeekStepMs = 5000;
constexpr int kVolumeStep = 5;
// An MP4 recording's time after a step, within 0..length; -1 while the
// length is unknown.
std::int64_t SteppedTime(std::int64_t time, std::int64_t length, std::int64_t stepMs);
// A transport stream's position (0..1) after a step through a stream of
// `durationMs`; -1 while the duration is unknown.
float SteppedPosition(float position, std::int64_t durationMs, std::int64_t stepMs);
// The volume after a step, within 0..100.
int SteppedVolume(int volume, int step);

// Where the video picture goes in a panel: as large as fits at the picture's
// own shape (its pixel size and pixel aspect), centred; the whole panel while
// the picture's size is unknown.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};
PictureRect FitPicture(int panelWidth, int panelHeight, unsigned videoWidth, unsigned videoHeight,
                       unsigned aspectNum = 1, unsigned aspectDen = 1);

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
