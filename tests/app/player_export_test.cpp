// Keeping what happened, from the player window: marks by key and button on
// the progress slider, the clip, the tracks and the evidence package written
// below the pictures folder while playback goes on, each checked with the
// program people open it in.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "app/player_window_fixture.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_sliders.h"
#include "support/gui_test.h"
#include "support/run_command.h"
#include "support/temp_files.h"

using namespace std::chrono_literals;
using playertest::PathExists;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

// Runs a shell command (bounded in time); its exit status, with its output
// (both streams) in `output`.
int RunCommand(const std::string& command, std::string* output = nullptr)
{
    return testsupport::RunCommand("sh -c " + testsupport::ShellQuoted(command + " 2>&1"), output);
}

std::string Quoted(const std::string& path)
{
    return testsupport::ShellQuoted(path);
}

int CountLines(const std::string& text, const std::string& start)
{
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.rfind(start, 0) == 0;
    return count;
}

int EntriesIn(const std::string& folder)
{
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error))
        ++count;
    return count;
}

class PlayerExportTest : public playertest::PlayerWindowTest {
protected:
    // Playing `name` with marks at about `inMs` and `outMs`, set by the keys.
    void MarkSpan(const std::string& name, std::int64_t inMs, std::int64_t outMs)
    {
        OpenFixture(name);
        ASSERT_TRUE(WaitPlayingPast(inMs));
        ASSERT_TRUE(player_->HandleShortcut(player::Shortcut::kMarkIn));
        ASSERT_TRUE(WaitPlayingPast(outMs));
        ASSERT_TRUE(player_->HandleShortcut(player::Shortcut::kMarkOut));
        ASSERT_TRUE(player_->GetMarkIn().IsSet());
        ASSERT_TRUE(player_->GetMarkOut().IsSet());
    }
    // Starts the export and waits for its end; the output, or "" after a
    // failure (the status line then says why).
    std::string Export(int id)
    {
        if (!player_->StartExport(id))
            return "";
        EXPECT_TRUE(PumpUntil([&] { return !player_->IsExporting(); }, 60s)) << "the export never ended";
        // Its report is handed to the window's thread after it ends.
        EXPECT_TRUE(PumpUntil([&] { return !player_->GetExportStatus().EndsWith("%"); }, 5s));
        return player_->GetLastExportPath();
    }
    std::string Folder(const char* what) const { return player_->ExportFolder(what); }
};

TEST_F(PlayerExportTest, TheKeysSetTheMarksAndTheSliderShowsThem)
{
    MarkSpan("drive_moov_last.mp4", 1000, 3000);
    const player::Mark& in = player_->GetMarkIn();
    const player::Mark& out = player_->GetMarkOut();
    EXPECT_EQ(in.name, "drive_moov_last.mp4");
    EXPECT_GE(in.ms, 1000);
    EXPECT_GE(out.ms, 3000);
    EXPECT_LT(in.ms, out.ms);
    EXPECT_TRUE(player_->GetExportStatus().StartsWith("Mark out at ")) << player_->GetExportStatus();

    const wxSkinFilledSlider::Marks& shown = player_->Controls().slnProgress->GetMarks();
    EXPECT_NEAR(shown.in, in.ms / 10000.0, 0.05);
    EXPECT_NEAR(shown.out, out.ms / 10000.0, 0.05);
    EXPECT_DOUBLE_EQ(shown.bandFrom, shown.in);
    EXPECT_DOUBLE_EQ(shown.bandTo, shown.out);

    // Another recording shows none of them; back on this one they are there.
    OpenFixture("short_3s.mp4");
    ASSERT_TRUE(WaitPlayingPast(300));
    EXPECT_LT(player_->Controls().slnProgress->GetMarks().in, 0);
    EXPECT_LT(player_->Controls().slnProgress->GetMarks().bandFrom, 0);
    EXPECT_EQ(player_->GetMarkIn().name, "drive_moov_last.mp4");

    player_->ClearMarks();
    EXPECT_FALSE(player_->GetMarkIn().IsSet());
    EXPECT_FALSE(player_->GetMarkOut().IsSet());
}

TEST_F(PlayerExportTest, SaveClipWritesAPlayableClipWithItsTrackWhilePlaybackGoesOn)
{
    MarkSpan("drive_moov_last.mp4", 2500, 6000);
    const int clipsBefore = EntriesIn(Folder("clips"));
    Click(player_->Controls().btnClip);
    // The click arrives through the display; a short clip may be written and
    // its job ended before the report reaches the window, so the status line
    // tells that it began.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const wxString status = player_->GetExportStatus();
            return status.StartsWith("Clip ") || status.StartsWith("Saved ");
        },
        5s))
        << player_->GetExportStatus();
    ASSERT_TRUE(PumpUntil([&] { return !player_->IsExporting() && !player_->GetLastExportPath().empty(); }, 60s))
        << player_->GetExportStatus();
    const std::string clip = player_->GetLastExportPath();
    EXPECT_EQ(clip, Folder("clips") + "drive_moov_last_clip_0001.mp4");
    EXPECT_TRUE(player_->GetExportStatus().StartsWith("Saved ")) << player_->GetExportStatus();
    // The gauge and its button go with the export.
    EXPECT_FALSE(player_->Controls().gaugeExport->IsShown());
    EXPECT_FALSE(player_->Controls().btnCancelExport->IsShown());
    // Playback went on meanwhile.
    EXPECT_EQ(Engine()->GetState(), STATE_PLAYING);

    std::string output;
    ASSERT_EQ(RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " + Quoted(clip), &output), 0) << output;
    const double seconds = std::stod(output);
    const double span = (player_->GetMarkOut().ms - player_->GetMarkIn().ms) / 1000.0;
    // Cut at the key frame at or before the mark in: one a second.
    EXPECT_GE(seconds, span - 0.1);
    EXPECT_LE(seconds, span + 1.1);

    // Its records, as the viewer reads them, and the GPX beside it.
    ASSERT_EQ(RunCommand(Quoted(std::string(ORVANA_BIN_DIR) + "/orvana-gps") + " " + Quoted(clip), &output), 0) << output;
    EXPECT_GE(CountLines(output, "") - 2, 3) << output;
    const std::string gpx = clip.substr(0, clip.size() - 4) + ".gpx";
    ASSERT_TRUE(PathExists(gpx));
    ASSERT_EQ(RunCommand("gpsbabel -t -i gpx -f " + Quoted(gpx) + " -o unicsv -F -", &output), 0) << output;
    EXPECT_GE(CountLines(output, "") - 1, 3) << output;
    EXPECT_EQ(EntriesIn(Folder("clips")), clipsBefore + 2);

    // A second clip takes the next number; nothing is replaced.
    EXPECT_EQ(Export(ID_SAVE_CLIP), Folder("clips") + "drive_moov_last_clip_0002.mp4");
}

// Mark in on one recording, mark out on the next of the drive: one clip of
// both stretches, joined.
TEST_F(PlayerExportTest, ASpanOverTwoRecordingsOfADriveIsOneClip)
{
    testsupport::TempFolder card("export-span");
    const std::string first = "d01_2024-05-01-08-30-00.mp4";
    const std::string second = "d01_2024-05-01-08-30-10.mp4";
    for (const std::string& name : {first, second})
        std::filesystem::copy_file(testsupport::FixturePath("drive_moov_last.mp4"), card.File(name));
    player_->SetFolder(card.Path());
    player_->OpenRecording(card.File(first), first);
    ASSERT_TRUE(WaitPlayingPast(7000, 15s));
    ASSERT_TRUE(player_->HandleShortcut(player::Shortcut::kMarkIn));
    player_->OpenRecording(card.File(second), second);
    ASSERT_TRUE(WaitPlayingPast(2000));
    ASSERT_TRUE(player_->HandleShortcut(player::Shortcut::kMarkOut));
    // On the second recording the band runs from its start to the mark.
    const wxSkinFilledSlider::Marks& shown = player_->Controls().slnProgress->GetMarks();
    EXPECT_LT(shown.in, 0);
    EXPECT_DOUBLE_EQ(shown.bandFrom, 0.0);
    EXPECT_NEAR(shown.bandTo, player_->GetMarkOut().ms / 10000.0, 0.05);

    const std::string clip = Export(ID_SAVE_CLIP);
    ASSERT_FALSE(clip.empty()) << player_->GetExportStatus();
    EXPECT_EQ(clip, Folder("clips") + "d01_2024-05-01-08-30-00_clip_0001.mp4");
    std::string output;
    ASSERT_EQ(RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " + Quoted(clip), &output), 0)
        << output;
    const double span = (10000 - player_->GetMarkIn().ms + player_->GetMarkOut().ms) / 1000.0;
    EXPECT_GE(std::stod(output), span - 0.1) << output;
    EXPECT_LE(std::stod(output), span + 1.1) << output;
    // Nothing was written beside the recordings.
    EXPECT_EQ(EntriesIn(card.Path()), 2);
}

TEST_F(PlayerExportTest, TracksOfTheRecordingAndOfItsDriveAreReadByGpsbabel)
{
    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(WaitPlayingPast(500));
    struct Case {
        int id;
        const char* extension;
        const char* babel;
    };
    for (const Case& c : {Case{ID_EXPORT_RECORDING_GPX, ".gpx", "gpx"}, Case{ID_EXPORT_RECORDING_KML, ".kml", "kml"},
                          Case{ID_EXPORT_DRIVE_GPX, ".gpx", "gpx"}}) {
        const std::string path = Export(c.id);
        ASSERT_FALSE(path.empty()) << player_->GetExportStatus();
        EXPECT_EQ(path.rfind(Folder("tracks"), 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), c.extension);
        std::string output;
        ASSERT_EQ(RunCommand(std::string("gpsbabel -t -i ") + c.babel + " -f " + Quoted(path) + " -o unicsv -F -", &output), 0)
            << output;
        // The fixture's ten fixes, at least (the drive may hold more).
        EXPECT_GE(CountLines(output, "") - 1, 10) << path << "\n" << output;
    }
    const std::string csv = Export(ID_EXPORT_RECORDING_CSV);
    ASSERT_FALSE(csv.empty());
    std::ifstream in(csv);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "track,recording,record,time,latitude,longitude,kmh");
}

TEST_F(PlayerExportTest, TheEvidencePackageVerifiesWithSha256sumAndHoldsTheStill)
{
    MarkSpan("drive_moov_last.mp4", 1000, 4000);
    Pump(400ms);
    Click(player_->Controls().btnCapture);
    const std::string still = player_->GetCaptureFolder() + "drive_moov_last_0001.PNG";
    ASSERT_TRUE(PumpUntil([&] { return PathExists(still); }, 5s));

    const std::string folder = Export(ID_EXPORT_EVIDENCE);
    ASSERT_FALSE(folder.empty()) << player_->GetExportStatus();
    EXPECT_EQ(folder.rfind(Folder("evidence") + "Evidence_", 0), 0u) << folder;
    std::string output;
    EXPECT_EQ(RunCommand("cd " + Quoted(folder) + " && sha256sum -c --strict SHA256SUMS", &output), 0) << output;
    EXPECT_NE(output.find("recordings/drive_moov_last.mp4: OK"), std::string::npos) << output;
    EXPECT_NE(output.find("stills/drive_moov_last_0001.PNG: OK"), std::string::npos) << output;
    EXPECT_TRUE(PathExists(folder + ".zip"));
    EXPECT_EQ(RunCommand("unzip -tq " + Quoted(folder + ".zip"), &output), 0) << output;
    // Nothing half-made is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(Folder("evidence")))
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
}

TEST_F(PlayerExportTest, RefusalsAreToldAndLeaveNothing)
{
    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(WaitPlayingPast(300));
    EXPECT_FALSE(player_->StartExport(ID_SAVE_CLIP));
    EXPECT_TRUE(player_->GetExportStatus().StartsWith("Set a mark first")) << player_->GetExportStatus();

    // The source goes between the marks and the clip.
    testsupport::TempFolder card("export-gone");
    const std::string path = card.File("gone.mp4");
    std::filesystem::copy_file(testsupport::FixturePath("drive_moov_last.mp4"), path);
    player_->OpenRecording(path, "gone.mp4");
    ASSERT_TRUE(WaitPlayingPast(1000));
    ASSERT_TRUE(player_->HandleShortcut(player::Shortcut::kMarkIn));
    ASSERT_TRUE(WaitPlayingPast(2500));
    ASSERT_TRUE(player_->HandleShortcut(player::Shortcut::kMarkOut));
    std::filesystem::remove(path);
    const int before = EntriesIn(Folder("clips"));
    EXPECT_EQ(Export(ID_SAVE_CLIP), "");
    EXPECT_TRUE(player_->GetExportStatus().Contains("gone.mp4")) << player_->GetExportStatus();
    EXPECT_EQ(EntriesIn(Folder("clips")), before);
    // The viewer plays on.
    EXPECT_EQ(Engine()->GetState(), STATE_PLAYING);
}

}  // namespace
