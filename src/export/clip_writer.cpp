// The clip writer's common part: the checks every piece passes, the
// temporary file beside the clip and its rename that never overwrites.

#include "export/clip_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "export/clip_parts.h"
#include "platform/platform.h"
#include "telemetry/recording_kind.h"

namespace exporting {
namespace clip {

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return platform::FileNameForDisplay(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Scales the weights to add up to 1: 60000 and 20000 become 0.75 and 0.25. When they add up to
// nothing, the pieces share equally. The callback is kept by reference and must outlive the
// ticker.
ProgressTicker::ProgressTicker(const ExportProgress& progress, std::vector<double> weights)
    : progress_(progress), weights_(std::move(weights))
{
    double sum = 0;
    for (double w : weights_)
        sum += w;
    for (double& w : weights_)
        w = sum > 0 ? w / sum : 1.0 / static_cast<double>(weights_.size());
}

// Once the callback has returned false, every later call returns false without asking it again.
// Without a callback nothing can cancel.
bool ProgressTicker::Report(std::size_t piece, double pieceShare, bool force)
{
    if (cancelled_)
        return false;
    if (!progress_)
        return true;
    const std::uint64_t now = platform::TickCount();
    if (!force && now - last_ < 50)
        return true;
    last_ = now;
    // Finished pieces count in full. With shares of 0.75 and 0.25, half of the second piece
    // reports 0.875.
    double done = 0;
    for (std::size_t i = 0; i < piece && i < weights_.size(); ++i)
        done += weights_[i];
    if (piece < weights_.size())
        done += weights_[piece] * std::min(1.0, std::max(0.0, pieceShare));
    if (!progress_(std::min(1.0, done)))
        cancelled_ = true;
    return !cancelled_;
}

bool SourceWatch::Take(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    path_ = path;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    size_ = st.st_size;
    return true;
}

// Looks the path up again instead of asking an open descriptor, because a file renamed over the
// source would leave the descriptor on the old one.
bool SourceWatch::Unchanged() const
{
    struct stat st;
    return ::stat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_ && st.st_size == size_;
}

bool ResolveTimes(const ClipPiece& piece, std::int64_t durationMs, PieceTimes* times, std::string* error)
{
    const std::string name = NameOf(piece.path);
    // An end of -1 stands for the recording's end. times is filled only when all the checks pass.
    const std::int64_t to = piece.toMs == -1 ? durationMs : piece.toMs;
    if (piece.fromMs < 0 || piece.toMs < -1 || durationMs <= 0 || piece.fromMs >= durationMs || to > durationMs) {
        *error = "The times lie outside " + name + ", which is " + std::to_string(durationMs / 1000) + "." +
                 std::to_string(durationMs % 1000 / 100) + " s long.";
        return false;
    }
    if (piece.fromMs >= to) {
        *error = "The clip of " + name + " must end after it starts.";
        return false;
    }
    times->fromMs = piece.fromMs;
    times->toMs = to;
    return true;
}

// Folders that cannot link (FAT memory cards) take the no-replace rename.
bool PlaceNoReplace(const std::string& tempPath, const std::string& outPath, std::string* error)
{
    // The kernel checks and renames in one step, so a file that appears at the last moment is not
    // overwritten.
    if (::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, outPath.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        *error = NameOf(outPath) + " already exists.";
        return false;
    }
    // Where that rename fails for another reason, a hard link does the same job: it too fails when
    // the name exists. On failure the temporary file stays for the caller to remove.
    if (::link(tempPath.c_str(), outPath.c_str()) == 0) {
        ::unlink(tempPath.c_str());
        return true;
    }
    *error = errno == EEXIST ? NameOf(outPath) + " already exists." : NameOf(outPath) + " could not be written.";
    return false;
}

}  // namespace clip


// Runs the checks, writes to a temporary file and gives it the final name only once it is
// complete. After any failure past its creation, the temporary file is removed and the outcome
// holds a sentence but no length or records.
bool WriteClip(const std::vector<ClipPiece>& pieces, const std::string& outPath, const ExportProgress& progress,
               ClipOutcome* outcome)
{
    ClipOutcome local;
    // The caller may pass no outcome; the code below then fills a local one.
    ClipOutcome& out = outcome ? *outcome : local;
    out = ClipOutcome();
    if (pieces.empty()) {
        out.error = "There is nothing to cut.";
        return false;
    }
    // The first piece sets the kind for all, judged by file name, since one writer handles the
    // whole clip.
    const RecordingKind kind = GetRecordingKind(clip::NameOf(pieces[0].path).c_str());
    for (const ClipPiece& piece : pieces) {
        const std::string name = clip::NameOf(piece.path);
        const RecordingKind k = GetRecordingKind(name.c_str());
        if (k == KIND_OTHER) {
            out.error = name + " is no MP4 or transport-stream recording.";
            return false;
        }
        if (k != kind) {
            out.error = name + " is not of the same kind as " + clip::NameOf(pieces[0].path) + ".";
            return false;
        }
        if (platform::ProbeFile(piece.path) != platform::FileKind::Regular) {
            out.error = name + " could not be read.";
            return false;
        }
    }
    // An early answer before the long copy. PlaceNoReplace checks again, as the file may appear
    // meanwhile.
    if (outPath.empty() || platform::PathExists(outPath)) {
        out.error = (outPath.empty() ? std::string("The clip") : clip::NameOf(outPath)) + " already exists.";
        return false;
    }

    const std::size_t slash = outPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : outPath.substr(0, slash + 1);
    const std::string bare = slash == std::string::npos ? outPath : outPath.substr(slash + 1);
    std::string temp = folder + "." + bare + ".part-XXXXXX";
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0) {
        out.error = clip::NameOf(outPath) + " could not be written.";
        return false;
    }

    // mkstemp makes the file private; a clip is as readable as any file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    // Pieces weigh by their length in time; an open end counts as a minute.
    std::vector<double> weights;
    for (const ClipPiece& piece : pieces)
        weights.push_back(piece.toMs < 0 ? 60000.0 : static_cast<double>(piece.toMs - piece.fromMs));
    clip::ProgressTicker ticker(progress, weights);

    const std::string outName = clip::NameOf(outPath);
    bool ok = kind == KIND_MP4 ? clip::WriteMp4Pieces(pieces, temp, outName, fd, &ticker, &out)
                               : clip::WriteTsPieces(pieces, temp, outName, fd, &ticker, &out);
    if (ok && ticker.Cancelled())
        ok = false;
    // Replaces whatever sentence the writer left, so a cancelled export is not reported as an
    // error in a file.
    if (ticker.Cancelled())
        out.error = "Cancelled.";
    // Flushed before the rename, so that the final name does not appear ahead of the data and late
    // write errors still count.
    if (ok && ::fsync(fd) != 0) {
        out.error = clip::NameOf(outPath) + " could not be written.";
        ok = false;
    }
    // The descriptor is closed on failure too, but its result matters only while all went well.
    if (::close(fd) != 0 && ok) {
        out.error = clip::NameOf(outPath) + " could not be written.";
        ok = false;
    }
    if (ok && !clip::PlaceNoReplace(temp, outPath, &out.error))
        ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        out.durationMs = 0;
        out.records.clear();
        if (out.error.empty())
            out.error = clip::NameOf(outPath) + " could not be written.";
        return false;
    }
    // The answer is ignored: the clip is already in place, so it is too late to cancel.
    if (progress)
        progress(1.0);
    return true;
}

// Turns ride.ts into ride_clip_0001.ts and counts up while taken says yes. folder is put in front
// as it stands, so it must bring its own slash. Returns an empty string when all the numbers are
// in use.
std::string FreeClipName(const std::string& folder, const std::string& sourceName,
                         const std::function<bool(const std::string&)>& taken)
{
    const std::size_t dot = sourceName.find_last_of('.');
    const std::string stem = dot == std::string::npos ? sourceName : sourceName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : sourceName.substr(dot);
    for (int n = 1; n <= 9997; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", n);
        const std::string path = folder + stem + "_clip_" + number + extension;
        if (!taken || !taken(path))
            return path;
    }
    return std::string();
}

}  // namespace exporting
