#include "skin/controls/skin_slider_rules.h"

#include <algorithm>
#include <climits>

namespace skin {

namespace {

int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

int SliderValueAt(int range, int length, int coord)
{
    // Without a length there is nothing to divide by; a range below 1 clamps
    // every value to 0 anyway.
    if (length <= 0 || range <= 0)
        return 0;
    const float value = static_cast<float>(range) / static_cast<float>(length) * static_cast<float>(coord);
    // Compared as floats before the conversion: a pointer far past the end
    // must clamp, not overflow the int.
    if (value >= static_cast<float>(range))
        return range;
    if (value <= 0.0f)
        return 0;
    return std::min(static_cast<int>(value), range);
}

bool ThumbPosition(int length, int range, int value, int thumbLength, int* position)
{
    if (range <= 0 || !position)
        return false;
    // Out-of-range values (SetValue does not clamp) show at the nearer end
    // rather than off the track, where the thumb could not be grabbed.
    const int clamped = std::clamp(value, 0, range);
    const float along = static_cast<float>(length) / static_cast<float>(range) * static_cast<float>(clamped);
    long long pos = 0;
    if (length <= 0 || along >= static_cast<float>(length))
        pos = length;
    else
        pos = static_cast<long long>(along);
    const long long last = static_cast<long long>(length) - thumbLength;
    if (pos >= length)
        pos = last;
    if (pos >= last)
        pos = last;
    *position = ClampToInt(pos);
    return true;
}

bool SliderFill(Extent client, int range, int value, unsigned char red, unsigned char green, unsigned char blue,
                Area* fill)
{
    if (!fill || range <= 0 || value <= 0 || red == 0 || green == 0 || blue == 0)
        return false;
    if (client.width < 1 || client.height < 2)
        return false;
    const float ratio = static_cast<float>(client.width) / static_cast<float>(range);
    const float along = static_cast<float>(value) * ratio;
    const int filled = along >= static_cast<float>(client.width) ? client.width : static_cast<int>(along);
    *fill = {0, 1, ClampToInt(static_cast<long long>(filled) + 1), client.height - 1};
    return true;
}

bool GaugeBarWidth(Extent window, int range, int value, int* width)
{
    if (!width || range <= 0 || window.width < 1 || window.height < 1)
        return false;
    // A value past either end is drawn as that end: the bar never shrinks
    // below its one pixel nor grows past the window.
    const int clamped = std::clamp(value, 0, range);
    const float along = static_cast<float>(window.width) / static_cast<float>(range) * static_cast<float>(clamped);
    const long long bar = static_cast<long long>(static_cast<double>(along) + 1.0);
    *width = ClampToInt(std::clamp<long long>(bar, 1, static_cast<long long>(window.width) + 1));
    return true;
}

Extent SliderBestSize(const Extent* normal)
{
    return normal ? *normal : Extent{70, 30};
}

}  // namespace skin
