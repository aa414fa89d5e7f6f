/*
 * Turns two marks into stretches to cut, into shares for the progress slider, and builds or
 * matches file names for evidence packages and captures. Order comes from a recording's index in
 * the folder's name list, not from its name or time. Marks set the wrong way round are put in
 * order, and a span that cannot be cut comes back with an error text and no pieces.
 */
#include "app/clip_rules.h"

#include <algorithm>
#include <cstdio>

#include "app/player_rules.h"

namespace player {

namespace {

// Answers the first match, or -1 when the name is not in the list.
int IndexOf(const std::vector<std::string>& names, const std::string& name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// The bounds of a drive are inclusive. With no split at all, any index counts as drive 0, so a
// folder not yet split can still be cut.
int DriveOf(const std::vector<drives::Drive>& split, int index)
{
    for (std::size_t d = 0; d < split.size(); ++d) {
        if (index >= split[d].first && index <= split[d].last)
            return static_cast<int>(d);
    }
    return split.empty() ? 0 : -1;
}

}  // namespace

MarkedSpan SpanOfMarks(const Mark& in, const Mark& out, const std::string& folder,
                       const std::vector<std::string>& names, const std::vector<drives::Drive>& split)
{
    MarkedSpan span;
    if (!in.IsSet() && !out.IsSet()) {
        span.error = "Set a mark first (I for the start, O for the end).";
        return span;
    }
    // An empty folder gets no slash, which would turn a bare name into a path from the root.
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    const auto pathOf = [&prefix](const Mark& mark) { return mark.path.empty() ? prefix + mark.name : mark.path; };
    // One recording: one piece, wherever it was played from.
    if (!in.IsSet() || !out.IsSet() || in.name == out.name) {
        const Mark& mark = in.IsSet() ? in : out;
        // With one mark, the open side keeps its default: 0 is the start and -1 the end. Only a
        // start at 5000 gives 5000 to -1, only an end at 8000 gives 0 to 8000.
        std::int64_t from = in.IsSet() ? in.ms : 0;
        std::int64_t to = out.IsSet() ? out.ms : -1;
        if (to >= 0 && to < from)
            std::swap(from, to);
        if (to >= 0 && to == from) {
            span.error = "The marks are at the same moment.";
            return span;
        }
        span.pieces.push_back({pathOf(mark), std::max<std::int64_t>(from, 0), to});
        span.names.push_back(mark.name);
        return span;
    }
    Mark from = in;
    Mark to = out;
    int first = IndexOf(names, from.name);
    int last = IndexOf(names, to.name);
    if (first < 0 || last < 0) {
        span.error = "A marked recording is not in the folder.";
        return span;
    }
    // The marks are swapped together with their indexes, so that each time stays with its own
    // recording.
    if (first > last) {
        std::swap(from, to);
        std::swap(first, last);
    }
    if (DriveOf(split, first) != DriveOf(split, last)) {
        span.error = "The marks lie in two drives: set both in one drive.";
        return span;
    }
    // Only the outer pieces are cut: marks at 50000 in recording 2 and 10000 in recording 4 give
    // 50000 to the end, all of 3, and 0 to 10000.
    for (int i = first; i <= last; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        exporting::ClipPiece piece;
        piece.path = i == first ? pathOf(from) : i == last ? pathOf(to) : prefix + name;
        piece.fromMs = i == first ? std::max<std::int64_t>(from.ms, 0) : 0;
        piece.toMs = i == last ? to.ms : -1;
        span.pieces.push_back(piece);
        span.names.push_back(name);
    }
    return span;
}

SliderMarks MarksOnSlider(const Mark& in, const Mark& out, const std::string& playing, std::int64_t lengthMs,
                          const std::vector<std::string>& names)
{
    SliderMarks marks;
    if (lengthMs <= 0 || playing.empty())
        return marks;
    // A mark past the known length is held at 1.0, the slider's end.
    const auto share = [lengthMs](std::int64_t ms) {
        return std::clamp(static_cast<double>(ms) / static_cast<double>(lengthMs), 0.0, 1.0);
    };
    if (in.IsSet() && in.name == playing)
        marks.in = share(in.ms);
    if (out.IsSet() && out.name == playing)
        marks.out = share(out.ms);
    if (!in.IsSet() || !out.IsSet()) {
        // One mark: the rest of its recording.
        if (marks.in >= 0)
            marks.bandFrom = marks.in, marks.bandTo = 1.0;
        if (marks.out >= 0)
            marks.bandFrom = 0.0, marks.bandTo = marks.out;
        return marks;
    }
    if (in.name == out.name) {
        if (in.name == playing)
            marks.bandFrom = std::min(marks.in, marks.out), marks.bandTo = std::max(marks.in, marks.out);
        return marks;
    }
    const int playingAt = IndexOf(names, playing);
    int first = IndexOf(names, in.name);
    int last = IndexOf(names, out.name);
    double from = marks.in, to = marks.out;
    if (first > last) {
        std::swap(first, last);
        std::swap(from, to);
    }
    if (playingAt < 0 || first < 0 || last < 0 || playingAt < first || playingAt > last)
        return marks;
    // A recording strictly between the marks is covered from 0.0 to 1.0, the first from its mark
    // on, the last up to its mark.
    marks.bandFrom = playingAt == first ? from : 0.0;
    marks.bandTo = playingAt == last ? to : 1.0;
    return marks;
}

std::string EvidencePackageName(const std::string& firstRecording, std::int64_t now)
{
    std::int64_t time = drives::NameTime(firstRecording);
    if (time < 0)
        time = now;
    // "2024-05-01T08:30:00Z" → "20240501_083000"
    const std::string text = drives::WallTimeText(time);
    std::string stamp;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            stamp += c;
        if (c == 'T')
            stamp += '_';
    }
    return "Evidence_" + stamp;
}

std::vector<std::string> CapturesOf(const std::vector<std::string>& folderNames, const std::string& recording)
{
    // CaptureFileName's form: the name less its extension, "_", four digits.
    const std::string base = CaptureFileName("", recording, 1);
    // Takes off the eight characters of "0001.PNG" and keeps the underscore: for stem "A_",
    // "A_0002.PNG" fits and "AB_0002.PNG" does not.
    const std::string stem = base.substr(0, base.size() - 8);
    std::vector<std::string> found;
    for (const std::string& name : folderNames) {
        if (name.size() != stem.size() + 8 || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(name.size() - 4, 4, ".PNG") != 0)
            continue;
        const std::string digits = name.substr(stem.size(), 4);
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            found.push_back(name);
    }
    // The number has a fixed four digits, so text order is number order.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace player
