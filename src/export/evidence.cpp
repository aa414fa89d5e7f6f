/*
 * Builds an evidence package in a hidden temporary folder beside its destination, and gives it its
 * real name only once it is complete. A request is checked first. Then recordings, the clip,
 * stills and text files are written in turn, each adding its path to the outcome's file list and
 * its hash line to a growing checksum text. The optional zip is made from that file list, so it
 * comes after the checksum file is in place. One progress object runs through all steps and also
 * carries the cancel. Until the final renames, the writer's destructor removes whatever was
 * written, so every early return cleans up by itself.
 */
#include "export/evidence.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "drives/folder_reader.h"
#include "export/report.h"
#include "export/sha256.h"
#include "export/zip_writer.h"
#include "platform/platform.h"

namespace exporting {

namespace {

// 1 MiB (1,048,576 bytes) per read. It is also the step at which a copy reports progress and can
// be cancelled.
constexpr std::size_t kChunk = 1 << 20;
// Each text file counts as this many bytes of the job: small, but not free.
constexpr std::int64_t kTextWeight = 64 * 1024;

// "/a/b.MP4" gives "b.MP4"; a path without a slash comes back whole.
std::string BaseName(const std::string& path)
{
    const auto cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Owns one file descriptor, or none when it holds -1. Copying is deleted because two owners would
// close the same number twice, and by then it might belong to another file.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Closes and tells whether the close went well (the last write's error
    // may only show here).
    bool Close()
    {
        // The field is cleared before closing so that the destructor cannot close the number
        // again, even when close reports an error. Holding nothing counts as success.
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Loops because write may accept fewer bytes than asked: of 100 bytes it may take 60, and the next
// turn offers the remaining 40. An interrupted call is repeated. A result of 0 counts as a
// failure, which keeps the loop from spinning forever.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Syncing a file makes its contents durable but not necessarily its name. The name lives in the
// folder, so the folder needs an fsync of its own.
bool SyncFolder(const std::string& path)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Get() >= 0 && ::fsync(fd.Get()) == 0;
}

void RemoveTree(const std::string& path)
{
    // lstat looks at a symbolic link itself, so a link is unlinked and never followed into a
    // folder outside the tree. Errors are not reported: removal goes as far as it can.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = ::opendir(path.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                // Skipping these two entries is what ends the recursion; "." would lead back into
                // the same folder and ".." out of it.
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    RemoveTree(path + "/" + entry->d_name);
            }
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

// Renames without ever replacing what exists at `to`. Where the file system
// cannot refuse by itself, a check right before stands in.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two errors mean that the flag or the call is unsupported. Any other, such as
    // EEXIST when the target is there, is a real refusal and must not reach the plain rename
    // below, which would replace the target.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (platform::PathExists(to))
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// The whole job's progress: bytes done against bytes in all. Where the
// bytes still to come are known better (the clip's are only known once it
// is cut), the rest of the share is spread over them instead.
class JobProgress {
public:
    // Keeps a reference to the callback, so the caller's callback must outlive this object.
    JobProgress(const ExportProgress& progress, std::int64_t total) : progress_(progress), total_(total) {}
    // Adds finished bytes; false once cancelled.
    bool Add(std::int64_t bytes)
    {
        done_ += bytes;
        return Report(Share(done_));
    }
    // Tells a share of the next `bytes` without adding them yet.
    bool Part(std::int64_t bytes, double share) { return Report(Share(done_ + static_cast<std::int64_t>(bytes * share))); }
    // Freezes the share reached so far and spreads the rest over `remaining`. With 120 of 200 done
    // the share is 0.6; after Rebase(50), 25 more bytes give 0.6 + 0.4 * 0.5 = 0.8. The base must
    // be taken before the counters are reset, or the share would jump back.
    void Rebase(std::int64_t remaining)
    {
        base_ = Share(done_);
        done_ = 0;
        total_ = remaining;
    }
    bool Finish() { return Report(1.0); }
    bool Cancelled() const { return cancelled_; }

private:
    double Share(std::int64_t done) const
    {
        // Capped at 1 because the estimated total can be smaller than what is really added. An
        // empty job counts as complete, which also avoids dividing by zero.
        const double part = total_ > 0 ? std::min(1.0, static_cast<double>(done) / total_) : 1.0;
        return base_ + (1.0 - base_) * part;
    }
    bool Report(double share)
    {
        // A cancel is final: once the callback has answered false it is not asked again, and each
        // later report fails at once.
        if (cancelled_)
            return false;
        if (progress_ && !progress_(share))
            cancelled_ = true;
        return !cancelled_;
    }
    const ExportProgress& progress_;
    std::int64_t total_;
    std::int64_t done_ = 0;
    double base_ = 0;
    bool cancelled_ = false;
};

// Hashes a file's bytes as they are read; with `to`, writes them there too
// (a new file) and makes them durable. `*size` is what was read.
enum class CopyResult { kDone, kReadFailed, kWriteFailed, kChanged, kCancelled };
// `*hex` and `*size` are set only on kDone. On other results a half-written target may stay
// behind; it lies in the temporary folder and goes with it. `job` may be null when the bytes are
// already counted.
CopyResult CopyHashed(const std::string& from, const std::string& to, std::string* hex, std::int64_t* size,
                      JobProgress* job)
{
    // Without O_NONBLOCK, opening a named pipe would wait for a writer before the check for a
    // regular file could turn it down.
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat before;
    if (in.Get() < 0 || ::fstat(in.Get(), &before) != 0 || !S_ISREG(before.st_mode))
        return CopyResult::kReadFailed;
    // O_EXCL makes the open fail if the name exists, so a copy never overwrites a file. With an
    // empty `to` no file is opened and the loop only hashes.
    Descriptor out(to.empty() ? -1 : ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!to.empty() && out.Get() < 0)
        return CopyResult::kWriteFailed;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    Sha256 sha;
    std::int64_t read = 0;
    for (;;) {
        const ssize_t n = ::read(in.Get(), buffer.get(), kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return CopyResult::kReadFailed;
        if (n == 0)
            break;
        // The hash and the copy are fed from the same buffer, so the hash describes the bytes
        // written, with no second read of the source.
        sha.Update(buffer.get(), static_cast<std::size_t>(n));
        if (out.Get() >= 0 && !WriteAll(out.Get(), buffer.get(), static_cast<std::size_t>(n)))
            return CopyResult::kWriteFailed;
        read += n;
        if (job && !job->Add(n))
            return CopyResult::kCancelled;
    }
    // A file that grew, shrank or was rewritten meanwhile is no true copy.
    struct stat after;
    if (::fstat(in.Get(), &after) != 0 || after.st_size != before.st_size || read != before.st_size ||
        after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        return CopyResult::kChanged;
    // Both the fsync and the close are checked, since a write error that was held back may only
    // surface in one of them.
    if (out.Get() >= 0 && (::fsync(out.Get()) != 0 || !out.Close()))
        return CopyResult::kWriteFailed;
    *hex = Sha256::Hex(sha.Finish());
    *size = read;
    return CopyResult::kDone;
}

// Each step runs only if the one before succeeded, so true means that a new file was created,
// fully written, synced and closed.
bool WriteText(const std::string& path, const std::string& text)
{
    Descriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    return out.Get() >= 0 && WriteAll(out.Get(), text.data(), text.size()) && ::fsync(out.Get()) == 0 &&
           out.Close();
}

std::string HashText(const std::string& text)
{
    Sha256 sha;
    sha.Update(text.data(), text.size());
    return Sha256::Hex(sha.Finish());
}

// A line as sha256sum writes it; a name with a backslash or a line break
// is escaped and the line marked with a leading backslash.
std::string SumLine(const std::string& hex, const std::string& name)
{
    // Ordinary names take this path: hash, two spaces, name. A name such as a\b gets a leading
    // backslash on the line and is written a\\b, so one file always stays on one line.
    if (name.find_first_of("\\\n\r") == std::string::npos)
        return hex + "  " + name + "\n";
    std::string escaped;
    for (char c : name) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return "\\" + hex + "  " + escaped + "\n";
}

// Tells by the ending alone, and the case matters: "clip/a.gpx" is text, "clip/a.GPX" is not.
bool IsText(const std::string& name)
{
    for (const char* end : {".gpx", ".kml", ".html", "SHA256SUMS"}) {
        const std::size_t n = std::strlen(end);
        if (name.size() >= n && name.compare(name.size() - n, n, end) == 0)
            return true;
    }
    return false;
}

// Local time with its offset from UTC, such as "2024-05-01 08:30:00 +0200". Empty if it cannot be
// formatted.
std::string MadeAtText(std::time_t when)
{
    const std::tm local = platform::LocalTime(when);
    char text[64];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local) == 0)
        return "";
    return text;
}

// Cuts at the last dot only: "a.b.MP4" gives "a.b". A name whose only dot comes first, like
// ".name", stays whole rather than becoming empty.
std::string Stem(const std::string& name)
{
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// One package being written: its temporary folder and zip, removed unless
// it is finished.
class PackageWriter {
public:
    PackageWriter(const EvidenceRequest& request, const ExportProgress& progress, EvidenceOutcome* outcome)
        : request_(request), progress_(progress), outcome_(outcome)
    {
    }
    // A path that is still set means unfinished work. The other methods clear each path once its
    // rename succeeded, so a finished package is not touched here.
    ~PackageWriter()
    {
        if (!temporary_.empty())
            RemoveTree(temporary_);
        if (!zipTemporary_.empty())
            ::unlink(zipTemporary_.c_str());
    }
    bool Write();

private:
    // Returns false so that callers can write `return Fail(...)`. After a cancel the given
    // sentence is replaced, because the failing step was then only the result of the cancel.
    // `job_` is still null while Check runs.
    bool Fail(const std::string& error)
    {
        outcome_->error = job_ && job_->Cancelled() ? "Cancelled." : error;
        return false;
    }
    bool FailCopy(CopyResult result, const std::string& source, const std::string& target);
    bool Check();
    bool CopyInto(const std::string& folder, const std::string& source, std::string* hex, std::int64_t* size);
    bool AddText(const std::string& relative, const std::string& text);
    bool WriteClipPart(ReportContent* report);
    bool WriteZip();
    bool Finish();

    // The request, callback and outcome belong to the caller and must outlive the writer.
    const EvidenceRequest& request_;
    const ExportProgress& progress_;
    EvidenceOutcome* outcome_;
    std::unique_ptr<JobProgress> job_;
    std::string final_, finalZip_, temporary_, zipTemporary_;
    std::string sums_;  // SHA256SUMS as it grows
    std::int64_t clipWeight_ = 0;
};

// Read problems name the source file, write problems the path inside the package.
bool PackageWriter::FailCopy(CopyResult result, const std::string& source, const std::string& target)
{
    switch (result) {
    case CopyResult::kDone: return true;
    case CopyResult::kReadFailed: return Fail(BaseName(source) + " could not be read.");
    case CopyResult::kChanged: return Fail(BaseName(source) + " changed while it was copied.");
    case CopyResult::kCancelled: return Fail("Cancelled.");
    case CopyResult::kWriteFailed: break;
    }
    return Fail(target + " could not be written.");
}

// What can be told before anything is written.
bool PackageWriter::Check()
{
    const std::string& name = request_.packageName;
    // The name is joined to the parent folder as it stands, so a slash, "." or ".." would put the
    // package somewhere else.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return Fail("The package name \"" + name + "\" is no file name.");
    if (request_.recordings.empty())
        return Fail("No recording was given.");
    struct stat st;
    if (::stat(request_.parentFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Fail("The folder " + request_.parentFolder + " does not exist.");
    final_ = request_.parentFolder + "/" + name;
    if (platform::PathExists(final_))
        return Fail(name + " already exists in " + request_.parentFolder + ".");
    if (request_.zip) {
        finalZip_ = final_ + ".zip";
        if (platform::PathExists(finalZip_))
            return Fail(name + ".zip already exists in " + request_.parentFolder + ".");
    }
    // Names in the package are the sources' own, and no two may meet.
    std::vector<std::string> seen;
    std::int64_t total = 0;
    // Probes one source, reserves its path in the package and adds its size to the job. /a/X.MP4
    // and /b/X.MP4 would both become recordings/X.MP4 and are refused, while a still of that name
    // is fine because it goes under stills/.
    auto add = [&](const std::string& path, const char* folder) {
        platform::FileFacts facts;
        if (platform::ProbeFile(path, &facts) != platform::FileKind::Regular)
            return Fail(BaseName(path) + " could not be read.");
        const std::string relative = std::string(folder) + BaseName(path);
        for (const std::string& s : seen)
            if (s == relative)
                return Fail("Two files are named " + relative + ".");
        seen.push_back(relative);
        total += facts.size;
        return true;
    };
    for (const std::string& path : request_.recordings)
        if (!add(path, "recordings/"))
            return false;
    for (const std::string& path : request_.stills)
        if (!add(path, "stills/"))
            return false;
    // Pieces are not held against each other by name: they are joined into one new file, so
    // several may come from the same recording.
    for (const ClipPiece& piece : request_.clip) {
        platform::FileFacts facts;
        if (platform::ProbeFile(piece.path, &facts) != platform::FileKind::Regular)
            return Fail(BaseName(piece.path) + " could not be read.");
        // Its bytes are not known before it is cut: the sources' stand in.
        clipWeight_ += facts.size;
    }
    total += clipWeight_ + 6 * kTextWeight;
    // The zip reads the whole package once more.
    if (request_.zip)
        total *= 2;
    // Created only once the total is known. The steps after Check use it without testing for null.
    job_ = std::make_unique<JobProgress>(progress_, total);
    return true;
}

bool PackageWriter::CopyInto(const std::string& folder, const std::string& source, std::string* hex,
                             std::int64_t* size)
{
    const std::string relative = folder + BaseName(source);
    const CopyResult result = CopyHashed(source, temporary_ + "/" + relative, hex, size, job_.get());
    if (result != CopyResult::kDone)
        return FailCopy(result, source, relative);
    // Listed only after the copy succeeded. The zip and the checksum file later follow this order.
    outcome_->files.push_back(relative);
    sums_ += SumLine(*hex, relative);
    return true;
}

bool PackageWriter::AddText(const std::string& relative, const std::string& text)
{
    if (!WriteText(temporary_ + "/" + relative, text))
        return Fail(relative + " could not be written.");
    outcome_->files.push_back(relative);
    sums_ += SumLine(HashText(text), relative);
    return job_->Add(kTextWeight) || Fail("Cancelled.");
}

// Does nothing for an empty span. Otherwise it writes the clip and a GPX of its track, and points
// the report at both the clip and its stretch of the track.
bool PackageWriter::WriteClipPart(ReportContent* report)
{
    if (request_.clip.empty())
        return true;
    if (::mkdir((temporary_ + "/clip").c_str(), 0777) != 0)
        return Fail("The folder clip could not be made.");
    // The free name's path in the folder; the package lists it by name.
    const std::string name =
        BaseName(FreeClipName(temporary_ + "/clip/", BaseName(request_.clip.front().path),
                              [](const std::string& path) { return platform::PathExists(path); }));
    if (name.empty())
        return Fail("No name is free for the clip.");
    const std::string relative = "clip/" + name;
    JobProgress* job = job_.get();
    const std::int64_t weight = clipWeight_;
    ClipOutcome clip;
    // While the clip is written, Part only shows a share of its weight, leaving the finished count
    // as it was. The Add below then books the whole weight once.
    if (!WriteClip(request_.clip, temporary_ + "/" + relative,
                   [job, weight](double done) { return job->Part(weight, done); }, &clip))
        return Fail(clip.error.empty() ? relative + " could not be written." : clip.error);
    if (!job_->Add(weight))
        return Fail("Cancelled.");
    std::string hex;
    std::int64_t size = 0;
    // The clip writer hands back no hash, so the finished file is read again. No job is passed,
    // since the clip's weight is already booked.
    const CopyResult hashed = CopyHashed(temporary_ + "/" + relative, "", &hex, &size, nullptr);
    if (hashed != CopyResult::kDone)
        return FailCopy(hashed, relative, relative);
    outcome_->files.push_back(relative);
    sums_ += SumLine(hex, relative);

    const drives::RecordingTrack track = drives::TrackOf(clip.records, GetRecordingKind(name.c_str()), clip.durationMs);
    ExportTrack gpx{name, {ExportSegment{name, track.points}}};
    std::vector<ExportMark> ends;
    if (!track.points.empty()) {
        const drives::TrackPoint& a = track.points.front();
        const drives::TrackPoint& b = track.points.back();
        ends.push_back(ExportMark{"Clip start", a.latitude, a.longitude, a.time});
        ends.push_back(ExportMark{"Clip end", b.latitude, b.longitude, b.time});
    }
    report->clip = relative;
    report->clipDurationMs = clip.durationMs;
    // Replaces the whole drive's points that Write put there before. That order matters: filled in
    // afterwards, the span would hold both.
    report->span = track.points;
    return AddText("clip/" + Stem(name) + ".gpx", GpxText({gpx}, ends));
}

bool PackageWriter::WriteZip()
{
    // Reuses the random ending mkdtemp chose: a folder ending in ".partial-Ab3xY9" gives a zip
    // ending in ".zip.partial-Ab3xY9". The last hyphen is taken, so hyphens in the package name do
    // no harm.
    const std::string suffix = temporary_.substr(temporary_.rfind('-') + 1);
    zipTemporary_ = request_.parentFolder + "/." + request_.packageName + ".zip.partial-" + suffix;
    std::int64_t remaining = 0;
    for (const std::string& relative : outcome_->files) {
        struct stat st;
        if (!IsText(relative) && ::stat((temporary_ + "/" + relative).c_str(), &st) == 0)
            remaining += st.st_size;
        else
            remaining += kTextWeight;
    }
    // The real sizes are known now, unlike when Check estimated them, so the rest of the bar is
    // measured against them.
    job_->Rebase(remaining);
    ZipWriter zip;
    if (!zip.Open(zipTemporary_)) {
        zipTemporary_.clear();  // not ours: it was there before
        return Fail(request_.packageName + ".zip could not be written.");
    }
    for (const std::string& relative : outcome_->files) {
        const std::string source = temporary_ + "/" + relative;
        struct stat st;
        const std::int64_t size = ::stat(source.c_str(), &st) == 0 ? st.st_size : 0;
        JobProgress* job = job_.get();
        const bool text = IsText(relative);
        const std::int64_t weight = text ? kTextWeight : size;
        // Entries are stored under the package name, so unpacking yields a single folder.
        if (!zip.AddFile(request_.packageName + "/" + relative, source, text,
                         [job, weight](double done) { return job->Part(weight, done); })) {
            zip.Discard();
            return Fail(job_->Cancelled() ? "Cancelled."
                                          : request_.packageName + ".zip could not be written (at " + relative + ").");
        }
        if (!job_->Add(weight)) {
            zip.Discard();
            return Fail("Cancelled.");
        }
    }
    if (!zip.Close()) {
        zip.Discard();
        return Fail(request_.packageName + ".zip could not be written.");
    }
    return true;
}

bool PackageWriter::Finish()
{
    // Synced before the rename, so that the final name does not become durable ahead of the
    // entries it stands for.
    if (!SyncFolder(temporary_) || !SyncFolder(request_.parentFolder))
        return Fail(request_.packageName + " could not be written.");
    if (!RenameNoReplace(temporary_, final_))
        return Fail(platform::PathExists(final_) ? request_.packageName + " already exists in " +
                                                        request_.parentFolder + "."
                                                  : request_.packageName + " could not be written.");
    // The folder now has its final name. Clearing the path tells the destructor that nothing
    // temporary is left of it.
    temporary_.clear();
    if (!zipTemporary_.empty()) {
        if (!RenameNoReplace(zipTemporary_, finalZip_)) {
            const bool taken = platform::PathExists(finalZip_);
            // The folder was ours a moment ago: the package goes whole or not at all.
            RemoveTree(final_);
            return Fail(taken ? request_.packageName + ".zip already exists in " + request_.parentFolder + "."
                              : request_.packageName + ".zip could not be written.");
        }
        zipTemporary_.clear();
        outcome_->zip = finalZip_;
    }
    // Makes the renames themselves durable. The result is not checked, as the package already
    // stands complete under its final name.
    SyncFolder(request_.parentFolder);
    outcome_->folder = final_;
    return true;
}

bool PackageWriter::Write()
{
    if (!Check())
        return false;
    // mkdtemp replaces the six X's in place, so it needs a writable string. The folder lies in the
    // same parent as the final name, which keeps the later rename within one file system.
    std::string pattern = request_.parentFolder + "/." + request_.packageName + ".partial-XXXXXX";
    if (!::mkdtemp(&pattern[0]))
        return Fail("The folder " + request_.parentFolder + " could not be written.");
    // Set only after the folder was made, so the destructor never removes one that is not ours.
    temporary_ = pattern;
    // Adding nothing reports the starting share and offers a first chance to cancel before any
    // large copy.
    if (!job_->Add(0))
        return Fail("Cancelled.");

    // mkdtemp keeps the folder to its owner; it gets the mode any new
    // folder gets here (the umask's), told by the first one made inside.
    struct stat made;
    // With a umask of 022, "recordings" gets 0755, and the package folder is then changed from
    // 0700 to match. The mask 07777 strips the file type bits from the mode.
    if (::mkdir((temporary_ + "/recordings").c_str(), 0777) != 0 ||
        ::stat((temporary_ + "/recordings").c_str(), &made) != 0 ||
        ::chmod(temporary_.c_str(), made.st_mode & 07777) != 0)
        return Fail("The folder recordings could not be made.");
    ReportContent report;
    report.title = request_.packageName;
    report.madeAt = MadeAtText(request_.madeAt != 0 ? request_.madeAt : std::time(nullptr));
    report.marks = request_.marks;
    std::vector<drives::FolderRecording> drive;
    ExportTrack track{request_.packageName, {}};
    for (const std::string& path : request_.recordings) {
        ReportRecording r;
        if (!CopyInto("recordings/", path, &r.sha256, &r.size))
            return false;
        // The track from the copy: the very bytes the package holds.
        drives::FolderRecording read;
        // The loop goes on whatever the reading gives; the result is kept for the report, and the
        // copied recording stays in the package.
        r.read = drives::ReadFolderRecording(temporary_ + "/recordings", BaseName(path), &read);
        r.name = read.name;
        r.track = read.track;
        r.nameTime = read.nameTime;
        // Must come before the next line, which moves `r` away and would leave its name and points
        // empty.
        track.segments.push_back(ExportSegment{r.name, r.track.points});
        report.recordings.push_back(std::move(r));
        drive.push_back(std::move(read));
    }
    // With an infinite limit the recordings are treated as one drive, and only the first entry's
    // figures are used. Without an entry the report keeps its default figures.
    const std::vector<drives::Drive> whole =
        drives::SplitIntoDrives(drive, std::numeric_limits<double>::infinity());
    if (!whole.empty())
        report.figures = whole.front().figures;
    // The span starts as the points of all recordings, in order. It stays so unless a clip narrows
    // it.
    for (const drives::FolderRecording& r : drive)
        report.span.insert(report.span.end(), r.track.points.begin(), r.track.points.end());

    if (!WriteClipPart(&report))
        return false;
    if (!request_.stills.empty() && ::mkdir((temporary_ + "/stills").c_str(), 0777) != 0)
        return Fail("The folder stills could not be made.");
    for (const std::string& path : request_.stills) {
        std::string hex;
        std::int64_t size = 0;
        if (!CopyInto("stills/", path, &hex, &size))
            return false;
        report.stills.push_back("stills/" + BaseName(path));
    }
    // The report is built last of the three, and after the clip and stills, because it is made
    // from what those steps filled in.
    if (!AddText("track.gpx", GpxText({track}, request_.marks)) ||
        !AddText("track.kml", KmlText({track}, request_.marks)) || !AddText("report.html", ReportHtml(report)))
        return false;
    // Last, over every other file.
    if (!WriteText(temporary_ + "/SHA256SUMS", sums_))
        return Fail("SHA256SUMS could not be written.");
    // Added by hand rather than through AddText, which would append a line for this file to the
    // sums after they were written. A checksum file cannot hold its own hash.
    outcome_->files.push_back("SHA256SUMS");
    // The clip and stills folders exist only when asked for, hence the test. The package folder
    // itself is synced in Finish.
    for (const char* folder : {"/recordings", "/clip", "/stills"})
        if (platform::PathExists(temporary_ + folder) && !SyncFolder(temporary_ + folder))
            return Fail(request_.packageName + " could not be written.");
    if (request_.zip && !WriteZip())
        return false;
    // The last point at which a cancel is heard. The renames follow without asking again.
    if (!job_->Finish())
        return Fail("Cancelled.");
    return Finish();
}

}  // namespace

bool WriteEvidence(const EvidenceRequest& request, const ExportProgress& progress, EvidenceOutcome* outcome)
{
    *outcome = EvidenceOutcome{};
    PackageWriter writer(request, progress, outcome);
    if (writer.Write())
        return true;
    // The error is saved across the reset, so a failed call returns only the sentence and no paths
    // or file names of things that were removed. The writer's destructor does that removal as this
    // function returns.
    const std::string error = outcome->error;
    *outcome = EvidenceOutcome{};
    outcome->error = error;
    return false;
}

}  // namespace exporting
