// A recording the camera never finished, opened in the player window: the
// question, then the repaired copy written below the pictures folder while
// the window goes on, played, and what was recovered told; the card's
// folder left byte for byte as it was.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/player_window_fixture.h"
#include "support/gui_test.h"
#include "support/run_command.h"
#include "support/temp_files.h"

using namespace std::chrono_literals;
using testsupport::PumpUntil;

namespace {

// Every file of a folder with its bytes.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> out;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::ifstream in(it->path(), std::ios::binary);
        out[it->path().filename().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return out;
}

class PlayerRepairTest : public playertest::PlayerWindowTest {
protected:
    // The card's folder: the fixtures under the camera's names, played from
    // there.
    void MakeCard(const std::vector<std::pair<std::string, std::string>>& files)
    {
        for (const auto& [name, fixture] : files)
            std::filesystem::copy_file(testsupport::FixturePath(fixture), card_.File(name));
        player_->SetFolder(card_.Path());
    }
    void Open(const std::string& name) { player_->OpenRecording(card_.File(name), name); }
    bool Asked() { return PumpUntil([&] { return !questions_.empty(); }, 5s); }
    // The repair's end: its message is told after the status line.
    bool Told() { return PumpUntil([&] { return !player_->IsExporting() && !messages_.empty(); }, 60s); }

    testsupport::TempFolder card_{"player-repair"};
};

TEST_F(PlayerRepairTest, YesRepairsACopyThatPlaysAndLeavesTheCardAsItWas)
{
    const std::string cut = "20240501_083010_0002.MP4";
    MakeCard({{"20240501_083000_0001.MP4", "drive_moov_last.mp4"}, {cut, "cut_in_video.mp4"}});
    const auto before = Contents(card_.Path());
    answer_ = true;
    Open(cut);
    ASSERT_TRUE(Asked());
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_NE(questions_[0].find("The recording was cut off"), std::string::npos) << questions_[0];
    EXPECT_NE(questions_[0].find("the copy goes to " + player_->GetCaptureFolder().substr(
                                      0, player_->GetCaptureFolder().size() - 1) + "."),
              std::string::npos)
        << questions_[0];
    ASSERT_TRUE(Told()) << player_->GetExportStatus();

    const std::string copy = player_->GetCaptureFolder() + "20240501_083010_0002_repaired.MP4";
    EXPECT_EQ(player_->GetLastExportPath(), copy);
    EXPECT_EQ(player_->GetExportStatus(), "Saved 20240501_083010_0002_repaired.MP4");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].rfind("Recording repaired: Repaired ", 0), 0u) << messages_[0];
    EXPECT_NE(messages_[0].find(copy), std::string::npos) << messages_[0];

    // The copy plays in the window.
    EXPECT_EQ(player_->GetCurrentPath(), copy);
    EXPECT_TRUE(WaitPlayingPast(1000)) << PlaybackReport();
    std::string output;
    ASSERT_EQ(testsupport::RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                          testsupport::ShellQuoted(copy),
                                      &output),
              0)
        << output;
    EXPECT_GT(std::stod(output), 1.0) << output;

    // Nothing on the card changed, nothing was added there.
    EXPECT_EQ(Contents(card_.Path()), before);
    // A second repair of the same recording takes the next name.
    messages_.clear();
    ASSERT_TRUE(player_->StartRepair(card_.File(cut), cut));
    ASSERT_TRUE(Told()) << player_->GetExportStatus();
    EXPECT_EQ(player_->GetLastExportPath(), player_->GetCaptureFolder() + "20240501_083010_0002_repaired_2.MP4");
}

// Without a healthy recording of the same camera beside it, or with one of
// another picture size, the user is told what is needed; nothing is written.
TEST_F(PlayerRepairTest, WithoutAUsableReferenceTheMessageSaysWhatIsNeeded)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
    };
    const Case cases[] = {
        {"alone", {{"b.mp4", "cut_in_video.mp4"}}},
        {"another size", {{"a.mp4", "other_size.mp4"}, {"b.mp4", "cut_in_video.mp4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, fixture] : c.files)
            std::filesystem::remove(card_.File(name));
        MakeCard(c.files);
        questions_.clear();
        messages_.clear();
        answer_ = true;
        Open("b.mp4");
        ASSERT_TRUE(Asked());
        ASSERT_TRUE(Told()) << player_->GetExportStatus();
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].rfind("Recording not repaired: ", 0), 0u) << messages_[0];
        EXPECT_NE(messages_[0].find("same resolution"), std::string::npos) << messages_[0];
        EXPECT_TRUE(player_->GetLastExportPath().empty());
        std::error_code missing;
        EXPECT_EQ(std::filesystem::directory_iterator(player_->GetCaptureFolder(), missing),
                  std::filesystem::directory_iterator());
        EXPECT_NE(Engine()->GetState(), STATE_PLAYING);
    }
}

}  // namespace
