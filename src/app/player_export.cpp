// Keeping what happened: the marks of a span (which may run on into the next
// recordings of the drive), the clip of it, the GPS track of the recording
// or of its drive, and the evidence package. Every export runs on a thread
// of its own while playback goes on, with its progress beside the volume.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include <wx/menu.h>
#include <wx/stattext.h>

#include "app/main_frame.h"
#include "drives/folder_drives.h"
#include "export/evidence.h"
#include "export/gps_formats.h"
#include "platform/platform.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_sliders.h"
#include "skin/controls/skin_static.h"
#include "telemetry/recording_kind.h"

namespace {

// How long the line beside the volume tells an export's end.
constexpr int kStatusShownMs = 15000;

// Cuts the last extension only: "a.b.ts" gives "a.b". A name whose only dot comes first, such as
// ".ts", is kept whole.
std::string BaseName(const std::string& name)
{
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Trailing slashes do not count, so "/a/b/" gives "b"; "/" alone gives an empty string.
std::string LastPart(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto cut = trimmed.rfind('/');
    return cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
}

// Creates the file only where nothing exists, so that no export ever
// replaces one; a short write leaves no file behind.
bool WriteNewFile(const std::string& path, const std::string& text, std::string* error)
{
    // O_EXCL makes the check and the creation one step: a file that turned up after FreeName
    // looked makes the open fail instead of being overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = LastPart(path) + " could not be created.";
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the loop goes on from `done`; an interrupted
        // call is simply repeated.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Success is told only after fsync and close have both succeeded, since a full or failing disk
    // may report its error as late as that.
    const bool ok = done == text.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok) {
        ::unlink(path.c_str());
        *error = LastPart(path) + " could not be written.";
        return false;
    }
    return true;
}

bool MakeFolder(const std::string& folder, std::string* error)
{
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    // The folder itself is checked, not create_directories' result, which is also false when the
    // folder was there already.
    if (std::filesystem::is_directory(folder, failed))
        return true;
    *error = "The folder " + folder + " could not be made.";
    return false;
}

// The first "STEMsuffix", then "STEM_2suffix" ... at which nothing exists.
std::string FreeName(const std::string& folder, const std::string& stem, const std::string& suffix)
{
    // `folder` must end with a slash. Tries "x.gpx", "x_2.gpx" and so on up to "x_9999.gpx"; the
    // empty result after that is what callers report as a full folder.
    for (int number = 1; number < 10000; ++number) {
        const std::string path =
            folder + stem + (number == 1 ? std::string() : "_" + std::to_string(number)) + suffix;
        if (!platform::PathExists(path))
            return path;
    }
    return {};
}

// CSV takes the points alone; the marks go only into GPX and KML.
std::string TrackText(exporting::GpsFormat format, const std::vector<exporting::ExportTrack>& tracks,
                      const std::vector<exporting::ExportMark>& marks)
{
    switch (format) {
    case exporting::GpsFormat::kGpx: return exporting::GpxText(tracks, marks);
    case exporting::GpsFormat::kKml: return exporting::KmlText(tracks, marks);
    case exporting::GpsFormat::kCsv: return exporting::CsvText(tracks);
    }
    return {};
}

// Local wall-clock seconds, as names carry them.
std::int64_t LocalWallSeconds()
{
    // timegm reads the local fields as if they were UTC, so 14:30 on the local clock becomes the
    // seconds of 14:30 UTC. The result suits names, not comparison with real timestamps.
    std::tm local = platform::LocalTime(std::time(nullptr));
    return static_cast<std::int64_t>(timegm(&local));
}

}  // namespace

std::string wxMainFrame::ExportFolder(const char* what) const
{
    return captureFolder_ + what + "/";
}

std::vector<std::string> wxMainFrame::FolderNames() const
{
    std::vector<std::string> names;
    for (const char* name = scanner_.GetFirstName(); name; name = scanner_.GetNextName(name))
        names.emplace_back(name);
    return names;
}

// Sets one end of the span at the clock's present reading, and only while a recording plays or is
// paused. The name and path are stored with the time, so the mark still points to its own
// recording after another one is opened.
void wxMainFrame::SetMark(bool in)
{
    const int state = engine_->GetState();
    if (currentName_.empty() || (state != STATE_PLAYING && state != STATE_PAUSED))
        return;
    player::Mark& mark = in ? markIn_ : markOut_;
    mark = player::Mark{currentName_, ReadClock().elapsed, currentPath_};
    UpdateMarks();
    ShowExportStatus(wxString::Format("%s at %s", in ? "Mark in" : "Mark out",
                                      wxString::FromUTF8(player::FormatElapsed(mark.ms))),
                     -1);
}

void wxMainFrame::ClearMarks()
{
    markIn_ = {};
    markOut_ = {};
    UpdateMarks();
}

// Redraws the marks for the recording now open. It runs on each clock update as well as on a
// change of marks, because the slider needs the recording's length: OpenRecording resets
// lastClock_, and an unknown length is passed as 0. With neither mark set, the default Marks value
// goes to the slider.
void wxMainFrame::UpdateMarks()
{
    wxSkinFilledSlider::Marks shown;
    if (markIn_.IsSet() || markOut_.IsSet()) {
        const player::SliderMarks marks = player::MarksOnSlider(markIn_, markOut_, currentName_,
                                                                lastClock_.unknown ? 0 : lastClock_.total,
                                                                FolderNames());
        shown = {marks.in, marks.out, marks.bandFrom, marks.bandTo};
    }
    controls_.slnProgress->SetMarks(shown);
}

void wxMainFrame::OnMarkIn(wxCommandEvent&)
{
    SetMark(true);
}

void wxMainFrame::OnMarkOut(wxCommandEvent&)
{
    SetMark(false);
}

void wxMainFrame::OnSaveClip(wxCommandEvent&)
{
    StartExport(ID_SAVE_CLIP);
}

void wxMainFrame::OnCancelExport(wxCommandEvent&)
{
    // Only asks the job to stop; the line beside the volume changes when the job reports its
    // outcome as cancelled.
    if (exportJob_)
        exportJob_->Cancel();
}

void wxMainFrame::OnExportMenu(wxCommandEvent&)
{
    const bool open = !currentName_.empty();
    // One mark is enough to enable the clip; SpanOfMarks decides what a single mark means, or
    // answers with an error text.
    const bool marked = markIn_.IsSet() || markOut_.IsSet();
    wxMenu menu;
    menu.Append(ID_SAVE_CLIP, "Save clip")->Enable(marked);
    menu.AppendSeparator();
    menu.Append(ID_EXPORT_RECORDING_GPX, "Recording's track as GPX")->Enable(open);
    menu.Append(ID_EXPORT_RECORDING_KML, "Recording's track as KML")->Enable(open);
    menu.Append(ID_EXPORT_RECORDING_CSV, "Recording's track as CSV")->Enable(open);
    menu.AppendSeparator();
    menu.Append(ID_EXPORT_DRIVE_GPX, "Drive's track as GPX")->Enable(open);
    menu.Append(ID_EXPORT_DRIVE_KML, "Drive's track as KML")->Enable(open);
    menu.Append(ID_EXPORT_DRIVE_CSV, "Drive's track as CSV")->Enable(open);
    menu.AppendSeparator();
    menu.Append(ID_EXPORT_EVIDENCE, "Evidence package")->Enable(open);
    menu.Append(ID_CLEAR_MARKS, "Clear marks")->Enable(marked);
    const wxRect button = controls_.btnExport->GetRect();
    // PopupMenu returns only once the menu is closed, so the menu can live on the stack.
    PopupMenu(&menu, button.GetLeft(), button.GetBottom());
}

void wxMainFrame::OnExportEntry(wxCommandEvent& event)
{
    if (event.GetId() == ID_CLEAR_MARKS)
        ClearMarks();
    else
        StartExport(event.GetId());
}

namespace {

// One recording's segment from the folder's read, or from the playing
// recording's own records when the read has not reached it yet.
exporting::ExportSegment SegmentOf(const drives::FolderDrives& folder, const std::string& name,
                                   const drives::RecordingTrack* playing)
{
    exporting::ExportSegment segment;
    segment.name = name;
    // The folder's read wins over `playing`. When neither has the recording, the segment keeps its
    // name with no points, and PlaceOfMark then finds no place in it.
    const int index = folder.IndexOf(name);
    if (index >= 0 && folder.IsRead(index))
        segment.points = folder.Recordings()[static_cast<std::size_t>(index)].track.points;
    else if (playing)
        segment.points = playing->points;
    return segment;
}

// Where a mark puts the car: the point of its recording nearest its time.
bool PlaceOfMark(const exporting::ExportSegment& segment, const player::Mark& mark, const char* title,
                 exporting::ExportMark* out)
{
    if (!mark.IsSet() || mark.name != segment.name || segment.points.empty())
        return false;
    const drives::TrackPoint* best = &segment.points.front();
    for (const drives::TrackPoint& point : segment.points) {
        // The strict comparison keeps the earlier of two equally near points: with points at 1000
        // and 2000 ms, a mark at 1500 lands on the one at 1000.
        if (std::llabs(point.playMs - mark.ms) < std::llabs(best->playMs - mark.ms))
            best = &point;
    }
    *out = {title, best->latitude, best->longitude, best->time};
    return true;
}

}  // namespace

// Gathers on the GUI thread all that the export needs, packs it into a `work` function and hands
// that to RunExport. The work runs after this method has returned, on another thread, so it
// captures copies and must touch neither the window's members nor its controls. A false return
// means that nothing was started.
bool wxMainFrame::StartExport(int id)
{
    if (!exportJob_ || !windows_)
        return false;
    // Tested before anything is gathered: one job object serves all exports, one at a time.
    if (exportJob_->Running()) {
        ShowExportStatus("An export is running.", -1);
        return false;
    }
    if (currentName_.empty()) {
        ShowExportStatus("Open a recording first.", -1);
        return false;
    }
    const drives::FolderDrives& folder = driveFeed_->Drives();
    const std::vector<std::string> names = FolderNames();
    // The playing recording's own track, for what the folder's read has
    // not brought yet.
    const auto telemetry = engine_->Telemetry();
    // OnTimeUpdate keeps mediaLength_ only for recordings that are not transport streams; those
    // take the duration found by their telemetry pass.
    const std::int64_t lengthMs = telemetry->kind == KIND_TS ? telemetry->streamDuration : mediaLength_;
    const drives::RecordingTrack playing =
        drives::TrackOf(telemetry->timeline.Records(), telemetry->kind, lengthMs);

    // Collects the marks that fall in the given segments. A mark set in a recording outside the
    // export matches no segment name and is left out.
    const auto marksOf = [&](const std::vector<exporting::ExportSegment>& segments) {
        std::vector<exporting::ExportMark> marks;
        for (const exporting::ExportSegment& segment : segments) {
            exporting::ExportMark mark;
            if (PlaceOfMark(segment, markIn_, "Mark in", &mark))
                marks.push_back(mark);
            if (PlaceOfMark(segment, markOut_, "Mark out", &mark))
                marks.push_back(mark);
        }
        return marks;
    };

    ExportJob::Work work;
    wxString doing;
    if (id == ID_SAVE_CLIP) {
        // An empty error has to mean at least one name in the span, since front() is taken below.
        const player::MarkedSpan span = player::SpanOfMarks(markIn_, markOut_, folder_, names, folder.Drives());
        if (!span.error.empty()) {
            ShowExportStatus(wxString::FromUTF8(span.error), -1);
            return false;
        }
        const std::string clips = ExportFolder("clips");
        const std::string first = span.names.front();
        doing = "Clip";
        work = [span, clips, first](const exporting::ExportProgress& progress) {
            ExportJob::Outcome outcome;
            if (!MakeFolder(clips, &outcome.text))
                return outcome;
            // The free name is looked for on the export's thread, just before writing, rather than
            // when the button was pressed.
            const std::string path = exporting::FreeClipName(clips, first, platform::PathExists);
            if (path.empty()) {
                outcome.text = "The clips folder is full.";
                return outcome;
            }
            exporting::ClipOutcome clip;
            if (!exporting::WriteClip(span.pieces, path, progress, &clip)) {
                outcome.text = clip.error;
                return outcome;
            }
            // The span's track beside the clip, as the clip itself plays it.
            const std::string gpx =
                exporting::GpxText({exporting::TrackOfRecording(clip.records, LastPart(path), clip.durationMs)});
            std::string ignored;
            // The track takes the clip's name with ".gpx" in place of its extension. A failure
            // here is dropped, because the clip is already written and the export counts as saved.
            WriteNewFile(BaseName(path) + ".gpx", gpx, &ignored);
            outcome.ok = true;
            outcome.text = path;
            return outcome;
        };
    } else if (id >= ID_EXPORT_RECORDING_GPX && id <= ID_EXPORT_DRIVE_CSV) {
        const bool wholeDrive = id >= ID_EXPORT_DRIVE_GPX;
        // The six ids must stay consecutive, in the order GPX, KML, CSV for the recording and then
        // for the drive. ID_EXPORT_DRIVE_KML lies 4 after the first: 4 % 3 = 1 picks KML, and
        // being past ID_EXPORT_DRIVE_GPX it means the whole drive.
        const int which = (id - ID_EXPORT_RECORDING_GPX) % 3;
        const exporting::GpsFormat format = which == 0   ? exporting::GpsFormat::kGpx
                                            : which == 1 ? exporting::GpsFormat::kKml
                                                         : exporting::GpsFormat::kCsv;
        std::vector<exporting::ExportTrack> tracks(1);
        std::string stem = BaseName(currentName_);
        const int index = folder.IndexOf(currentName_);
        const int drive = index >= 0 ? folder.DriveOf(index) : -1;
        // When the recording belongs to no known drive, a drive export falls through to the
        // recording's own track.
        if (wholeDrive && drive >= 0) {
            const drives::Drive& d = folder.Drives()[static_cast<std::size_t>(drive)];
            tracks.front().name = "Drive " + std::to_string(drive + 1);
            // d.last is inclusive. Each recording gets a segment of its own, and `playing` goes
            // only to the one it was taken from.
            for (int i = d.first; i <= d.last; ++i) {
                const std::string& name = folder.Recordings()[static_cast<std::size_t>(i)].name;
                tracks.front().segments.push_back(SegmentOf(folder, name, name == currentName_ ? &playing : nullptr));
            }
            stem = "Drive_" + BaseName(folder.Recordings()[static_cast<std::size_t>(d.first)].name);
        } else {
            tracks.front().name = currentName_;
            tracks.front().segments.push_back(SegmentOf(folder, currentName_, &playing));
        }
        // The whole text is made here, so the export's thread only writes it and never reads the
        // folder's drives while they may change.
        const std::string text = TrackText(format, tracks, marksOf(tracks.front().segments));
        const std::string out = ExportFolder("tracks");
        const std::string suffix = exporting::GpsFormatExtension(format);
        doing = "Track";
        work = [text, out, stem, suffix](const exporting::ExportProgress&) {
            ExportJob::Outcome outcome;
            if (!MakeFolder(out, &outcome.text))
                return outcome;
            const std::string path = FreeName(out, stem, suffix);
            // An empty path skips the write and leaves the text empty, which is how the full
            // folder is told apart from a failed write that has set its own message.
            if (path.empty() || !WriteNewFile(path, text, &outcome.text)) {
                if (outcome.text.empty())
                    outcome.text = "The tracks folder is full.";
                return outcome;
            }
            outcome.ok = true;
            outcome.text = path;
            return outcome;
        };
    } else if (id == ID_EXPORT_EVIDENCE) {
        exporting::EvidenceRequest request;
        // Without marks the package covers the playing recording and no clip. With marks, the
        // span's recordings replace both lists and its pieces are also cut into a clip.
        std::vector<std::string> recordings{currentName_};
        std::vector<std::string> paths{currentPath_};
        if (markIn_.IsSet() || markOut_.IsSet()) {
            const player::MarkedSpan span =
                player::SpanOfMarks(markIn_, markOut_, folder_, names, folder.Drives());
            if (!span.error.empty()) {
                ShowExportStatus(wxString::FromUTF8(span.error), -1);
                return false;
            }
            recordings = span.names;
            paths.clear();
            for (const exporting::ClipPiece& piece : span.pieces)
                paths.push_back(piece.path);
            request.clip = span.pieces;
        }
        std::vector<std::string> captures;
        std::error_code failed;
        // With the error code passed in, a capture folder that cannot be opened gives an empty
        // loop instead of an exception, and the package goes without stills.
        for (const auto& entry : std::filesystem::directory_iterator(captureFolder_, failed))
            captures.push_back(entry.path().filename().string());
        std::vector<exporting::ExportSegment> segments;
        request.recordings = paths;
        for (const std::string& name : recordings) {
            for (const std::string& still : player::CapturesOf(captures, name))
                request.stills.push_back(captureFolder_ + still);
            segments.push_back(SegmentOf(folder, name, name == currentName_ ? &playing : nullptr));
        }
        request.marks = marksOf(segments);
        // The package's folder goes right below it, named without a separator.
        request.parentFolder = ExportFolder("evidence");
        request.parentFolder.pop_back();
        // Taken now, so the name carries the time of the request, not of the moment the files are
        // written.
        const std::string base = player::EvidencePackageName(recordings.front(), LocalWallSeconds());
        request.zip = true;
        doing = "Evidence";
        // Mutable because the work fills in packageName in its own copy of the request once it
        // knows which name is free.
        work = [request, base](const exporting::ExportProgress& progress) mutable {
            ExportJob::Outcome outcome;
            if (!MakeFolder(request.parentFolder, &outcome.text))
                return outcome;
            const std::string free = FreeName(request.parentFolder + "/", base, "");
            if (free.empty()) {
                outcome.text = "The evidence folder is full.";
                return outcome;
            }
            request.packageName = LastPart(free);
            exporting::EvidenceOutcome written;
            if (!exporting::WriteEvidence(request, progress, &written)) {
                outcome.text = written.error;
                return outcome;
            }
            outcome.ok = true;
            outcome.text = written.folder;
            return outcome;
        };
    } else {
        return false;
    }

    return RunExport(doing, std::move(work));
}

// Starts the job and ties its reports to the status line. Both callbacks change controls, so the
// job has to call them on the GUI thread. `then`, which may be empty, runs last and finds the
// status line and lastExportPath_ already set.
bool wxMainFrame::RunExport(const wxString& title, ExportJob::Work work,
                            std::function<void(const ExportJob::Outcome&)> then)
{
    // Short: the gauge and its button share the line.
    ShowExportStatus(title + " 0%", 0);
    return exportJob_->Start(
        std::move(work),
        [this, title](double share) {
            // Cut, not rounded: 0.996 shows as 99%, so 100% appears only when the share reaches 1.
            ShowExportStatus(wxString::Format("%s %d%%", title, static_cast<int>(share * 100.0)), share);
        },
        [this, then = std::move(then)](const ExportJob::Outcome& outcome) {
            // The outcome's text is the saved path on success and the message otherwise.
            // lastExportPath_ is cleared on failure or cancelling, so it never names an older
            // export's file.
            if (outcome.ok) {
                lastExportPath_ = outcome.text;
                ShowExportStatus("Saved " + wxString::FromUTF8(LastPart(outcome.text)), -1);
            } else {
                lastExportPath_.clear();
                ShowExportStatus(outcome.cancelled ? wxString("Export cancelled.") : wxString::FromUTF8(outcome.text),
                                 -1);
            }
            if (then)
                then(outcome);
        });
}

wxString wxMainFrame::GetExportStatus() const
{
    return controls_.txtExport ? controls_.txtExport->GetLabel() : wxString();
}

// `share` 0..1 while an export runs (the gauge and the cancel button shown),
// -1 for a line alone, which goes after a while.
void wxMainFrame::ShowExportStatus(const wxString& text, double share)
{
    PlayerControls& c = controls_;
    if (!c.txtExport)
        return;
    const bool running = share >= 0;
    if (c.txtExport->GetLabel() != text)
        c.txtExport->SetLabel(text);
    c.txtExport->Show(!text.empty());
    if (running) {
        // The gauge counts in thousandths: a share of 0.25 sets it to 250.
        c.gaugeExport->SetValue(static_cast<int>(share * 1000.0));
        c.gaugeExport->Refresh(false);
    }
    c.gaugeExport->Show(running);
    c.btnCancelExport->Show(running);
    if (exportStatusTimer_) {
        // Stopped during an export, or the timer started for an earlier message could run out in
        // the middle of it. Each closing message starts the full time again.
        if (running || text.empty())
            exportStatusTimer_->Stop();
        else
            exportStatusTimer_->StartOnce(kStatusShownMs);
    }
    // Comes after the Show calls, because the text's width depends on whether the cancel button is
    // shown.
    PlaceExportStatus();
}

void wxMainFrame::PlaceExportStatus()
{
    PlayerControls& c = controls_;
    if (!c.txtExport || !c.txtVolume || !c.imgSpeed)
        return;
    // Between the volume's read-out and the speed buttons, on their line.
    const wxRect volume = c.txtVolume->GetRect();
    // Laid out from the right. If the read-out ends at 300 and the speed picture starts at 600,
    // left is 310 and right 584; a cancel button 20 wide goes to 564 and a gauge 100 wide to 460.
    // The text then gets 456 - 310 = 146 while exporting, and 584 - 310 = 274 otherwise.
    const int left = volume.GetRight() + 10;
    const int right = c.imgSpeed->GetPosition().x - 16;
    const int centre = volume.y + volume.height / 2;
    const int x = left;
    // Placed also while no export runs, ready to show.
    const wxSize cancel = c.btnCancelExport->GetSize();
    c.btnCancelExport->Move(right - cancel.x, centre - cancel.y / 2);
    c.gaugeExport->Move(right - cancel.x - 4 - c.gaugeExport->GetSize().x, centre - c.gaugeExport->GetSize().y / 2);
    const int textRight = c.btnCancelExport->IsShown() ? c.gaugeExport->GetPosition().x - 4 : right;
    const int height = c.txtExport->GetCharHeight() + 2;
    // In a narrow window the right edge can fall left of x; the width then stops at 0, as the
    // toolkit gives -1 a meaning of its own.
    c.txtExport->SetSize(x, centre - height / 2, std::max(textRight - x, 0), height);
}
