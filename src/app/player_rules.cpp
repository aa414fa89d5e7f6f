/*
 * Turns playback times, positions, sizes and key presses into the numbers, texts and names the
 * player window uses. The clock functions build a ClockReading from a position or from a length
 * and a time, and StoppedClock rewinds such a reading. The seek steps answer an unknown length
 * with a negative value, which wxMainFrame::SeekBy tests before it seeks. Debounce alone keeps
 * state between calls: Allow only asks, so Record must follow the finished action or the next
 * press is not held back.
 */
#include "app/player_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/startup.h"

namespace player {

std::string FormatElapsed(std::int64_t ms)
{
    return FormatClock(ms);
}

std::string FormatTotal(std::int64_t ms)
{
    return "/" + FormatClock(ms);
}

ClockReading StreamClock(float position, std::int64_t durationMs)
{
    // libVLC answers -1 when it has no position (stopped, not yet opened).
    if (!(position >= 0.0f))
        position = 0.0f;
    ClockReading reading;
    reading.total = durationMs;
    // Position 0.25 of 60000 ms gives 15000 elapsed and progress 25; both casts drop the fraction.
    reading.elapsed = static_cast<std::int64_t>(position * static_cast<float>(durationMs));
    reading.progress = static_cast<int>(position * 100.0f);
    return reading;
}

std::int64_t StreamTotal(bool durationKnown, std::int64_t streamDuration, std::int64_t mediaLength)
{
    if (durationKnown)
        return streamDuration;
    return mediaLength > 0 ? mediaLength : 0;
}

ClockReading StreamClockWithoutLength(float position, std::int64_t time)
{
    // Written as a negation so that NaN, which fails every comparison, becomes 0 as well as -1
    // does; casting NaN to int is undefined.
    if (!(position >= 0.0f))
        position = 0.0f;
    ClockReading reading;
    reading.elapsed = time > 0 ? time : 0;
    reading.progress = static_cast<int>(position * 100.0f);
    // Keeps the division away from zero and from tiny shares that would throw the estimate far
    // off. 30000 ms at position 0.25 gives a total of 120000; below 0.01 the total stays 0.
    if (position >= 0.01f)
        reading.total = std::llround(static_cast<double>(reading.elapsed) / static_cast<double>(position));
    return reading;
}

ClockReading MediaClock(std::int64_t length, std::int64_t time)
{
    ClockReading reading;
    reading.total = length;
    reading.elapsed = time;
    if (length == -1 || time == -1) {
        reading.unknown = true;
        return reading;
    }
    reading.progress = length == 0 ? 0 : static_cast<int>(static_cast<double>(time) / static_cast<double>(length) * 100.0);
    return reading;
}

ClockReading StoppedClock(ClockReading reading)
{
    reading.elapsed = 0;
    reading.progress = 0;
    // MediaClock passes an unknown length on as -1, which must not reach the read-out as a total.
    if (reading.total < 0)
        reading.total = 0;
    return reading;
}

std::string CutName(const std::string& text, int x, int divisor)
{
    if (divisor <= 0 || x < 0)
        return text;
    std::size_t characters = static_cast<std::size_t>(x / divisor);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character begins at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Tested before counting down, so the cut falls where the next character starts, after
            // the last kept one's continuation bytes. With x 50 and divisor 8, six characters
            // stay.
            if (characters == 0)
                return text.substr(0, i);
            --characters;
        }
    }
    return text;
}

std::int64_t SeekTime(std::int64_t length, int value)
{
    // Dividing first keeps the product from overflowing but drops the remainder: 12345 ms at 50
    // gives 123 * 50 = 6150.
    return length / 100 * value;
}

int ProgressWidth(int previousX, int playX, int playWidth)
{
    const int width = previousX - playX - playWidth - 35;
    return width > 0 ? width : 0;
}

float FasterRate(float rate)
{
    return rate < 4.0f ? rate + 1.0f : rate;
}

float SlowerRate(float rate)
{
    return rate > 1.0f ? rate - 1.0f : rate;
}

std::string RateText(float rate)
{
    char text[10];
    std::snprintf(text, sizeof text, "%1.1f", static_cast<double>(rate));
    return text;
}

std::string ScriptNumber(double value)
{
    char text[128];
    // to_chars ignores the locale and writes no terminator, hence the end pointer. A value too
    // long for the buffer gives an empty string.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

std::string ScriptNumber(int value)
{
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string CaptureFileName(const std::string& folder, const std::string& name, int number)
{
    char tail[32];
    std::snprintf(tail, sizeof tail, "%04d.PNG", number);
    // "drive.mp4" with number 7 becomes "drive_0007.PNG". No separator is added, so folder must
    // bring its own.
    const std::string base = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    return folder + base + "_" + tail;
}

std::string FreeCaptureName(const std::string& folder, const std::string& name,
                            const std::function<bool(const std::string&)>& taken)
{
    for (int number = 1; number < 9998; ++number) {
        std::string path = CaptureFileName(folder, name, number);
        if (!taken(path))
            return path;
    }
    return {};
}

bool Debounce::Allow(std::uint64_t now) const
{
    // After an action recorded at 1000, 1299 is refused and 1300 allowed. A clock reading earlier
    // than last_ goes ahead.
    return !(acted_ && now >= last_ && now - last_ < kIntervalMs);
}

void Debounce::Record(std::uint64_t now)
{
    acted_ = true;
    last_ = now;
}

Shortcut ShortcutFor(Key key, char32_t character, bool withCommand)
{
    if (withCommand)
        return Shortcut::kNone;
    // The named key decides first; only kOther falls through to the typed character.
    switch (key) {
    case Key::kSpace: return Shortcut::kPlayPause;
    case Key::kLeft: return Shortcut::kSeekBack;
    case Key::kRight: return Shortcut::kSeekForward;
    case Key::kUp: return Shortcut::kVolumeUp;
    case Key::kDown: return Shortcut::kVolumeDown;
    case Key::kEscape: return Shortcut::kCloseCapture;
    case Key::kNumpadAdd: return Shortcut::kFaster;
    case Key::kNumpadSubtract: return Shortcut::kSlower;
    case Key::kOther: break;
    }
    switch (character) {
    case U's': case U'S': return Shortcut::kStop;
    case U'n': case U'N': return Shortcut::kNext;
    case U'p': case U'P': return Shortcut::kPrevious;
    case U'c': case U'C': return Shortcut::kCapture;
    case U'e': case U'E': return Shortcut::kExpand;
    case U'i': case U'I': return Shortcut::kMarkIn;
    case U'o': case U'O': return Shortcut::kMarkOut;
    // '=' shares its key with '+' on many layouts: the unshifted key
    // speeds up too.
    case U'+': case U'=': return Shortcut::kFaster;
    case U'-': return Shortcut::kSlower;
    default: return Shortcut::kNone;
    }
}

std::int64_t SteppedTime(std::int64_t time, std::int64_t length, std::int64_t stepMs)
{
    if (length <= 0)
        return -1;
    // An unknown time of -1 is raised to 0 before the step, so a step of 5000 lands on 5000, not
    // 4999.
    return std::clamp<std::int64_t>(std::max<std::int64_t>(time, 0) + stepMs, 0, length);
}

float SteppedPosition(float position, std::int64_t durationMs, std::int64_t stepMs)
{
    // clamp would let NaN through, so it is turned away here.
    if (durationMs <= 0 || !std::isfinite(position))
        return -1.0f;
    const double at = std::clamp(static_cast<double>(position), 0.0, 1.0) +
                      static_cast<double>(stepMs) / static_cast<double>(durationMs);
    return static_cast<float>(std::clamp(at, 0.0, 1.0));
}

int SteppedVolume(int volume, int step)
{
    return std::clamp(volume + step, 0, 100);
}

PictureRect FitPicture(int panelWidth, int panelHeight, unsigned videoWidth, unsigned videoHeight,
                       unsigned aspectNum, unsigned aspectDen)
{
    PictureRect whole{0, 0, std::max(panelWidth, 0), std::max(panelHeight, 0)};
    if (videoWidth == 0 || videoHeight == 0 || panelWidth <= 0 || panelHeight <= 0)
        return whole;
    if (aspectNum == 0 || aspectDen == 0)
        aspectNum = aspectDen = 1;
    // The picture's shape as shown: width over height.
    const double shape = static_cast<double>(videoWidth) * aspectNum / (static_cast<double>(videoHeight) * aspectDen);
    PictureRect fit = whole;
    // The side that limits the picture keeps the panel's size. 1920x1080 in 800x600 would need a
    // width of about 1067, so the width stays 800, the height becomes 450 and y 75. The minimum of
    // 1 keeps extreme shapes from rounding to nothing.
    if (shape * panelHeight <= panelWidth)
        fit.width = std::max(1, static_cast<int>(std::lround(shape * panelHeight)));
    else
        fit.height = std::max(1, static_cast<int>(std::lround(panelWidth / shape)));
    fit.x = (panelWidth - fit.width) / 2;
    fit.y = (panelHeight - fit.height) / 2;
    return fit;
}

}  // namespace player
