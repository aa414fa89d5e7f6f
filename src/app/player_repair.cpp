// A recording the camera never finished (power lost, card pulled): instead
// of the refusal the player says what happened and offers to repair a copy.
// The copy goes below the pictures folder, never beside the original (a
// recording may be evidence), is written on the export's thread while the
// window goes on, and plays once it is there.

#include <filesystem>

#include "app/main_frame.h"
#include "platform/platform.h"
#include "repair/repair.h"

namespace {

std::string LastPart(const std::string& path)
{
    const auto cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

void wxMainFrame::OfferRepair(const std::string& path, const std::string& name, const std::string& damage)
{
    // Another recording opened meanwhile: the question is no longer about
    // what the window shows.
    if (path != currentPath_ || !ask_)
        return;
    std::string folder = captureFolder_;
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string question = damage + "\n\nRepair a copy of " + platform::FileNameForDisplay(name) +
                                 " now? The recording itself stays as it is; the copy goes to " + folder + ".";
    if (ask_(question, "Recording cut off"))
        StartRepair(path, name);
}

bool wxMainFrame::StartRepair(const std::string& path, const std::string& name)
{
    if (!exportJob_ || captureFolder_.empty())
        return false;
    if (exportJob_->Running()) {
        ShowExportStatus("An export is running.", -1);
        return false;
    }
    const std::string folder = captureFolder_;
    auto work = [path, name, folder](const exporting::ExportProgress& progress) {
        ExportJob::Outcome outcome;
        std::error_code failed;
        std::filesystem::create_directories(folder, failed);
        if (!std::filesystem::is_directory(folder, failed)) {
            outcome.text = "The folder " + folder + " could not be made.";
            return outcome;
        }
        const std::string out = repair::RepairedName(folder, name, platform::PathExists);
        if (out.empty()) {
            outcome.text = "The folder " + folder + " holds too many repaired copies of " + name + ".";
            return outcome;
        }
        repair::RepairRequest request;
        request.cutPath = path;
        request.outPath = out;
        repair::RepairOutcome repaired;
        if (!repair::RepairRecording(request, progress, &repaired)) {
            outcome.text = repaired.error;
            return outcome;
        }
        outcome.ok = true;
        outcome.text = out;
        outcome.detail = repaired.Summary(platform::FileNameForDisplay(name));
        return outcome;
    };
    return RunExport("Repair", std::move(work), [this](const ExportJob::Outcome& outcome) {
        if (outcome.cancelled)
            return;
        if (!outcome.ok) {
            if (tell_)
                tell_(outcome.text, "Recording not repaired");
            return;
        }
        OpenRecording(outcome.text, LastPart(outcome.text));
        // A sentence a line: the box does not wrap.
        std::string account = outcome.detail;
        for (std::size_t at = account.find(". "); at != std::string::npos; at = account.find(". ", at + 2))
            account[at + 1] = '\n';
        if (tell_)
            tell_(account + "\n\nThe copy is " + outcome.text + ".", "Recording repaired");
    });
}
