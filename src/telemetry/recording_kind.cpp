/*
 * Classifies a recording by its file name's extension, ignoring case.
 */
#include "telemetry/recording_kind.h"

#include <cctype>

RecordingKind GetRecordingKind(const char* name)
{
    if (!name)
        return KIND_OTHER;
    // The first dot counts: "a.b.mp4" yields "B.M", hence KIND_OTHER.
    const char* dot = name;
    while (*dot && *dot != '.')
        ++dot;
    if (*dot != '.' || dot[1] == '\0')
        return KIND_OTHER;
    char ext[3] = {0, 0, 0};
    for (int i = 0; i < 3 && dot[1 + i]; ++i)
        ext[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(dot[1 + i])));
    if (ext[0] == 'M' && ext[1] == 'P' && ext[2] == '4')
        return KIND_MP4;
    // ext[2] is not compared, so "a.tsx" matches too.
    if (ext[0] == 'T' && ext[1] == 'S')
        return KIND_TS;
    return KIND_OTHER;
}
