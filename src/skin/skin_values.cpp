/*
 * Converts attribute strings to numbers, pairs, rectangles and codes without reporting errors: bad
 * input ends as a default, a saturated number or the caller's current value. Signed and unsigned
 * numbers share one scan and then apply their own range rules. Pairs and rectangles split at
 * commas and run each used part through the signed parse. Word comparisons differ in case
 * sensitivity, so one cannot replace another.
 */
#include "skin/skin_values.h"

#include <cstddef>
#include <limits>
#include <string>

#include <wx/arrstr.h>
#include <wx/tokenzr.h>

namespace skin {

namespace {

// Unlike isspace, this ignores the locale and accepts negative char values, which UTF-8 bytes can
// be.
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct Scanned {
    bool negative = false;
    bool overflow = false;
    uint64_t magnitude = 0;  // saturated just above 32 bits
};

// The common scan of strtol and strtoul in base 10. The attribute is UTF-8;
// non-ASCII bytes are neither space, sign nor digit, so they end the number.
Scanned Scan(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    Scanned result;
    size_t i = 0;
    while (i < bytes.size() && IsCSpace(bytes[i]))
        ++i;
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) {
        result.negative = bytes[i] == '-';
        ++i;
    }
    const uint64_t limit = uint64_t{1} << 33;
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
        result.magnitude = result.magnitude * 10 + static_cast<uint64_t>(bytes[i] - '0');
        // Clamping after each digit keeps the next product near 2^33 * 10, far inside 64 bits,
        // while 2^33 still exceeds both 32-bit ranges.
        if (result.magnitude > limit) {
            result.magnitude = limit;
            result.overflow = true;
        }
    }
    return result;
}

}  // namespace

int32_t ParseInt(const wxString& text)
{
    const Scanned s = Scan(text);
    // Negated in 64 bits because the magnitude of -2147483648 does not fit int32_t.
    const int64_t value = s.negative ? -static_cast<int64_t>(s.magnitude) : static_cast<int64_t>(s.magnitude);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

uint32_t ParseUnsigned(const wxString& text)
{
    const Scanned s = Scan(text);
    // Saturation comes before the sign: "-4294967296" gives 4294967295, not 0, while "-1" reaches
    // 4294967295 by negation.
    if (s.overflow || s.magnitude > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    const uint32_t value = static_cast<uint32_t>(s.magnitude);
    return s.negative ? static_cast<uint32_t>(0u - value) : value;
}

uint8_t ParseColourComponent(const wxString& text)
{
    // Keeps the low byte instead of clamping: "300" gives 44, "-1" gives 255.
    return static_cast<uint8_t>(ParseUnsigned(text) & 0xFFu);
}

namespace {

// Splits at every comma, keeping empty parts ("5,,6" has three).
wxArrayString SplitCommas(const wxString& text)
{
    return wxStringTokenize(text, ",", wxTOKEN_RET_EMPTY_ALL);
}

}  // namespace

Pair ParsePair(const wxString& text)
{
    Pair pair;
    // Only a wholly empty value keeps -1, -1; "," gives 0, 0 and "5" gives 5, 0.
    if (text.empty())
        return pair;
    const wxArrayString parts = SplitCommas(text);
    pair.first = parts.size() > 0 ? ParseInt(parts[0]) : 0;
    pair.second = parts.size() > 1 ? ParseInt(parts[1]) : 0;
    return pair;
}

Rect ParseRect(const wxString& text)
{
    Rect rect;
    if (text.empty())
        return rect;
    const wxArrayString parts = SplitCommas(text);
    int32_t* fields[] = {&rect.x, &rect.y, &rect.width, &rect.height};
    // An empty part parses as 0 but keeps its place: "10,,30" sets width to 30.
    for (size_t i = 0; i < 4 && i < parts.size(); ++i)
        *fields[i] = ParseInt(parts[i]);
    return rect;
}

bool PlacementShown(const wxString& value)
{
    return value.IsSameAs("true", false);
}

bool GroupShown(const wxString& value)
{
    // "False" and an empty value therefore both show the group.
    return value != "false";
}

bool IsExactly(const wxString& value, const char* word)
{
    return value == word;
}

int32_t ParseTitlePlacement(const wxString& value)
{
    if (value.IsSameAs("middle", false))
        return kTitleMiddle;
    if (value.IsSameAs("right", false))
        return kTitleRight;
    return kTitleLeft;
}

int32_t ParseRelation(const wxString& value, int32_t current)
{
    if (value == "absolute")
        return kRelateAbsolute;
    if (value == "top")
        return kRelateTop;
    if (value == "top_left")
        return kRelateTopLeft;
    if (value == "top_right")
        return kRelateTopRight;
    return current;
}

wxString ExpandCommentBreaks(const wxString& comment)
{
    wxString result = comment;
    result.Replace("\\n", "\n");
    return result;
}

}  // namespace skin
