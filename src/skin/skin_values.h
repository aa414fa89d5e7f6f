#pragma once
// The value syntax of skin descriptions: numbers, pairs, rectangles and the
// flag rules, which differ from attribute to attribute.

#include <cstdint>

#include <wx/string.h>

namespace skin {

// Decimal integer read like strtol with a 32-bit long: leading white space and
// a sign, the digits up to the first other character; no digits gives 0; out
// of range saturates.
int32_t ParseInt(const wxString& text);

// Colour component read like strtoul with a 32-bit unsigned long (a minus
// sign negates modulo 2^32, out of range saturates); the component is the
// low 8 bits of that.
uint32_t ParseUnsigned(const wxString& text);
uint8_t ParseColourComponent(const wxString& text);

struct Pair {
    int32_t first = -1;
    int32_t second = -1;
};

// "pos" and "size": empty leaves both -1; otherwise the first two parts of
// the comma split, a missing second part being 0.
Pair ParsePair(const wxString& text);

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// "measure": x, y, width, height; missing parts 0, further parts ignored.
Rect ParseRect(const wxString& text);

// The flag rules; each takes the attribute's value with its default already
// filled in.
bool PlacementShown(const wxString& value);  // equals "true" ignoring case
bool GroupShown(const wxString& value);      // anything but exactly "false"
bool IsExactly(const wxString& value, const char* word);  // "movable", "underline", "italic"

// Title placement codes read by the frames.
enum : int32_t { kTitleLeft = 0x10000, kTitleMiddle = 0x20000, kTitleRight = 0x40000 };
int32_t ParseTitlePlacement(const wxString& value);

// Title-bar button relations; an unknown value keeps `current`.
enum : int32_t { kRelateAbsolute = 0, kRelateTop = 1, kRelateTopLeft = 2, kRelateTopRight = 3 };
int32_t ParseRelation(const wxString& value, int32_t current);

// Every backslash-n pair of the header comment becomes a line break.
wxString ExpandCommentBreaks(const wxString& comment);

}  // namespace skin
