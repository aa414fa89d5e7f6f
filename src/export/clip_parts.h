#pragma once
// What the clip writer's MP4 and transport-stream halves share: the
// progress ticker, the watch on a source, and the failure sentences.
// Internal to the clip writer.

#include <cstdint>
#include <string>
#include <vector>

#include "export/clip_writer.h"

namespace exporting::clip {

// The bare name of a path, as the user's sentences show it.
std::string NameOf(const std::string& path);

// Calls the caller's progress at most every 50 ms (and at each forced
// tick), in the overall share: pieces count by their length in time.
class ProgressTicker {
public:
    ProgressTicker(const ExportProgress& progress, std::vector<double> weights);
    // `pieceShare` of piece `piece` done. False when cancelled.
    bool Report(std::size_t piece, double pieceShare, bool force = false);
    bool Cancelled() const { return cancelled_; }

private:
    const ExportProgress& progress_;
    std::vector<double> weights_;  // each piece's share of the whole
    std::uint64_t last_ = 0;
    bool cancelled_ = false;
};

// A source's identity when it was opened: a source removed, replaced,
// shrunk or grown meanwhile no longer matches.
class SourceWatch {
public:
    bool Take(const std::string& path);
    bool Unchanged() const;

private:
    std::string path_;
    std::uint64_t device_ = 0, inode_ = 0;
    std::int64_t size_ = 0;
};

// One piece checked against its recording: the cut times in play time.
struct PieceTimes {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;  // resolved: never -1
};

// False with the sentence when the times do not fit a recording of
// `durationMs`.
bool ResolveTimes(const ClipPiece& piece, std::int64_t durationMs, PieceTimes* times, std::string* error);

// The halves: write the pieces into the open temporary file `fd` at
// `tempPath` (`outName` is what sentences call it), fill the outcome's length, cut and records.
bool WriteMp4Pieces(const std::vector<ClipPiece>& pieces, const std::string& tempPath, const std::string& outName,
                    int fd, ProgressTicker* ticker, ClipOutcome* outcome);
bool WriteTsPieces(const std::vector<ClipPiece>& pieces, const std::string& tempPath, const std::string& outName,
                   int fd, ProgressTicker* ticker, ClipOutcome* outcome);

// Moves the finished temporary file to `outPath` unless something exists
// there by then; false with the sentence otherwise.
bool PlaceNoReplace(const std::string& tempPath, const std::string& outPath, std::string* error);

// Puts `records` as a "fram" atom into the first "udta" of the trailing
// "moov" of the MP4 file `fd` (made when there is none), sizes fixed.
bool AddFramAtom(int fd, const std::vector<GPSRecord>& records);

}  // namespace exporting::clip
