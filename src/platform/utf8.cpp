/*
 * Measures the UTF-8 sequence that starts at s, giving 0 if none is valid; n must be at least 1.
 */
#include "platform/utf8.h"

namespace platform {

std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t n)
{
    const unsigned char b = s[0];
    if (b < 0x80)
        return 1;
    std::size_t length = 0;
    // Bounds for the second byte, narrowed below against overlong forms (E0, F0), surrogates (ED)
    // and values above U+10FFFF (F4).
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (n < length || s[1] < low || s[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (s[i] < 0x80 || s[i] > 0xBF)
            return 0;
    }
    return length;
}

}  // namespace platform
