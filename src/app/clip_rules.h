#pragma once
// The marks of a span to keep, which may lie in two recordings of one drive,
// and what a clip or an evidence package of it is made of. Window-free.

#include <cstdint>
#include <string>
#include <vector>

#include "drives/drive_model.h"
#include "export/clip_writer.h"

namespace player {

// A moment of a recording, in the play time the player shows for it.
struct Mark {
    std::string name;  // the recording's file name; empty for no mark
    std::int64_t ms = 0;
    // Where it was played from: a recording opened from outside the folder
    // is cut from there.
    std::string path;
    bool IsSet() const { return !name.empty(); }
};

// The marked span as stretches of the folder's recordings, in order.
struct MarkedSpan {
    std::vector<exporting::ClipPiece> pieces;
    std::vector<std::string> names;  // the recordings the pieces come from
    // Empty when the span can be cut, else why not, for the user.
    std::string error;
};

// The span from `in` to `out` over the folder's recordings (`names` in the
// scanner's order, `split` their drives; an empty split counts as one
// drive). Marks the wrong way round are swapped. With one mark only, the
// span runs to the end of its recording (mark in) or from its start (mark
// out). Marks in two recordings must both be in the folder, in one drive;
// marks in one recording need no folder.
MarkedSpan SpanOfMarks(const Mark& in, const Mark& out, const std::string& folder,
                       const std::vector<std::string>& names, const std::vector<drives::Drive>& split);

// Where the marks fall on the progress slider of the playing recording, as
// shares of its length: -1 where the mark is not in it. `bandFrom`..`bandTo`
// is the part of the recording that lies inside the span (-1 for none).
struct SliderMarks {
    double in = -1, out = -1;
    double bandFrom = -1, bandTo = -1;
};
SliderMarks MarksOnSlider(const Mark& in, const Mark& out, const std::string& playing, std::int64_t lengthMs,
                          const std::vector<std::string>& names);

// "Evidence_20240501_083000" from the first recording's name time, else
// from `now` (local wall-clock seconds as drives::WallTimeText counts them).
std::string EvidencePackageName(const std::string& firstRecording, std::int64_t now);

// Of the file names in the capture folder, those the player gave the
// captures of `recording` (NAME_0001.PNG ...), in number order.
std::vector<std::string> CapturesOf(const std::vector<std::string>& folderNames, const std::string& recording);

}  // namespace player
