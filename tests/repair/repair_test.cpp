// The fixture tool's cut recordings repaired with the real library, and the
// copies checked with ffprobe, ffmpeg and orvana-gps; the refusals, the
// progress and the cancel.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "repair/repair.h"
#include "support/desktop/temp_dir.h"
#include "telemetry/mp4_reader.h"

namespace {

const std::string kFixtures = ORVANA_FIXTURES_DIR;
std::string Fixture(const std::string& name) { return kFixtures + "/" + name; }

// The time limit keeps a hanging tool from blocking the whole run. The command goes through the
// shell, so callers put paths in single quotes.
int RunTimed(const std::string& command) { return std::system(("timeout 60 " + command).c_str()); }

// What a command prints on standard output (standard error into `err`).
std::string Output(const std::string& command, const std::string& err)
{
    // Both files are overwritten by each call, so `err` has to be read before the next command
    // that uses the same path. The exit status is not looked at: tests judge by what was printed.
    const std::string out = err + ".out";
    RunTimed(command + " >'" + out + "' 2>'" + err + "'");
    return desktop::ReadFile(out);
}

std::vector<GPSRecord> Records(const std::string& path)
{
    // The first call, without a buffer, asks only for the count, and the second fills the vector.
    // A negative result is taken as no records, so an unreadable file gives an empty list.
    const std::int32_t n = ReadFramRecords(path.c_str(), nullptr, 0);
    std::vector<GPSRecord> records(static_cast<std::size_t>(std::max(n, 0)));
    if (n > 0)
        records.resize(static_cast<std::size_t>(std::max(ReadFramRecords(path.c_str(), records.data(), n), 0)));
    return records;
}

bool SameRecords(const std::vector<GPSRecord>& a, const std::vector<GPSRecord>& b)
{
    // Compares raw bytes, so records must agree to the last bit. Empty lists are settled first
    // because their data pointer may be null.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(GPSRecord)) == 0);
}

// Both streams close on return, so the copy is on disk before a test passes its path on.
void Copy(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// A number of cut_recordings.json: recordings > NAME > key.
int Expected(const std::string& name, const std::string& key)
{
    const std::string json = desktop::ReadFile(Fixture("cut_recordings.json"));
    // A plain text search, not a JSON parser: it depends on this exact spacing and on the objects
    // holding no nested braces.
    const std::size_t at = json.find("\"" + name + "\": {");
    EXPECT_NE(at, std::string::npos) << name;
    if (at == std::string::npos)
        return -1;
    const std::size_t end = json.find('}', at);
    const std::size_t k = json.find("\"" + key + "\": ", at);
    // A key missing here could be found in a later recording; comparing with the closing brace
    // catches that.
    EXPECT_LT(k, end) << name << " " << key;
    // The 4 skips the two quotes, the colon and the space around the key, so for `records` the
    // number starts 11 characters on.
    return std::atoi(json.c_str() + k + key.size() + 4);
}

struct CutCase {
    const char* name;
    const char* reference;  // empty: found in the folder
};

class RepairCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(RepairCutTest, EveryWholeFrameAndTheSurvivingRecords)
{
    const CutCase& c = GetParam();
    const std::string cut = Fixture(std::string(c.name) + ".mp4");
    const int frames = Expected(c.name, "video_samples");
    const int sounds = Expected(c.name, "audio_samples");
    const int records = Expected(c.name, "records");
    // Also stops the test when the recording is not listed, as Expected then returns -1.
    ASSERT_GT(frames, 0);
    // Read before the repair, to show afterwards that the cut recording was not written to.
    const std::string before = desktop::ReadFile(cut);

    desktop::TempDir dir("repair_test_");
    const std::string out = dir.Path() + "/" + c.name + "_repaired.MP4";
    repair::RepairOutcome outcome;
    std::vector<double> shares;
    // An empty path leaves the choice of reference to the library.
    const std::string reference = *c.reference ? Fixture(c.reference) : std::string();
    ASSERT_TRUE(repair::RepairRecording({cut, reference, out},
                                        [&](double d) {
                                            shares.push_back(d);
                                            return true;
                                        },
                                        &outcome))
        << outcome.error;
    EXPECT_TRUE(outcome.error.empty());
    EXPECT_EQ(outcome.videoFrames, frames);
    // 40 ms a frame is 25 frames a second.
    EXPECT_EQ(outcome.durationMs, frames * 40);
    // At least one key frame for every 25 pictures begun: 26 frames give (26 + 24) / 25 = 2.
    EXPECT_GE(outcome.keyFrames, (frames + 24) / 25);
    EXPECT_TRUE(outcome.audioKept);
    EXPECT_EQ(outcome.audioFrames, sounds);
    EXPECT_FALSE(outcome.referencePath.empty());
    // Without a given reference, the test asks only that one is named.
    if (*c.reference) {
        EXPECT_EQ(outcome.referencePath, reference);
    }
    ASSERT_FALSE(shares.empty());
    // Progress must end at exactly 1 and never step back.
    EXPECT_EQ(shares.back(), 1.0);
    for (std::size_t i = 1; i < shares.size(); ++i)
        EXPECT_GE(shares[i], shares[i - 1]);

    // The records before the cut, as the viewer's reader finds them.
    const std::vector<GPSRecord> source = Records(Fixture("drive_moov_last.mp4"));
    ASSERT_EQ(source.size(), 10u);
    // The cut keeps a leading part of the drive's ten records, so the count from the JSON file is
    // all that is needed to build the expected list.
    const std::vector<GPSRecord> expected(source.begin(), source.begin() + records);
    // Checked twice, in the outcome and as read back from the written copy.
    EXPECT_TRUE(SameRecords(outcome.records, expected)) << outcome.records.size();
    EXPECT_TRUE(SameRecords(Records(out), expected)) << Records(out).size();
    EXPECT_EQ(outcome.recordsLost, records == 0);
    const std::string summary = outcome.Summary("x.mp4");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(summary.rfind("Repaired " + std::to_string(frames) + " video frames (", 0), 0u) << summary;
    EXPECT_EQ(summary.find("GPS records are lost") != std::string::npos, records == 0) << summary;

    // The copy must be the only file there, so nothing temporary may stay behind. The tools write
    // to a folder of their own.
    EXPECT_EQ(desktop::ListTree(dir.Path()), std::vector<std::string>{"/" + std::string(c.name) + "_repaired.MP4"});
    EXPECT_EQ(desktop::ReadFile(cut), before) << "the cut recording changed";

    desktop::TempDir probe("repair_probe_");
    const std::string err = probe.Path() + "/probe.err";
    // With -count_frames ffprobe decodes the stream and counts what comes out, so the number does
    // not rest on the index the repair wrote.
    EXPECT_EQ(Output("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of "
                     "csv=p=0 '" + out + "'",
                     err),
              std::to_string(frames) + "\n");
    EXPECT_EQ(desktop::ReadFile(err), "");
    EXPECT_EQ(Output("ffprobe -v error -count_frames -select_streams a:0 -show_entries stream=codec_name,nb_read_frames "
                     "-of csv=p=0 '" + out + "'",
                     err),
              "aac," + std::to_string(sounds) + "\n");
    // Decodes every stream and throws the result away; at this log level any text on standard
    // error means a decoding problem. -nostdin keeps ffmpeg from reading the terminal of the test
    // run.
    EXPECT_EQ(Output("ffmpeg -nostdin -v error -i '" + out + "' -f null -", err), "");
    EXPECT_EQ(desktop::ReadFile(err), "") << "ffmpeg decoding the copy";
    // The viewer accepts the copy and reads exactly the surviving records.
    const std::string gps = Output("'" ORVANA_BIN_DIR "/orvana-gps' '" + out + "'", err);
    // The space after the number matters: without it records=1 would also match records=10.
    EXPECT_EQ(gps.rfind("# kind=mp4 accepted=yes records=" + std::to_string(records) + " ", 0), 0u) << gps;
}

INSTANTIATE_TEST_SUITE_P(Cuts, RepairCutTest,
                         ::testing::Values(CutCase{"cut_in_video", ""}, CutCase{"cut_in_audio", ""},
                                           CutCase{"cut_in_moov", ""}, CutCase{"cut_in_fram", ""},
                                           CutCase{"cut_garbage", ""},
                                           CutCase{"cut_in_video", "drive_moov_last.mp4"}),
                         [](const auto& row) {
                             // Test names must be unique, and cut_in_video runs twice, so the run
                             // with a given reference gets a suffix.
                             return std::string(row.param.name) + (*row.param.reference ? "_with_reference" : "");
                         });

// An index written first survives a cut in the media data: its records are
// carried as far as the recovered pictures reach.
TEST(RepairIndexFirst, CarriesTheRecordsOfTheRecoveredStretch)
{
    desktop::TempDir src("repair_first_src_"), dir("repair_first_out_"), probe("repair_probe_");
    const std::string whole = Fixture("drive_moov_first.mp4");
    const std::string bytes = desktop::ReadFile(whole);
    // With the index in front, 45 percent of the file holds all of it and only part of the media
    // data.
    const std::size_t keep = bytes.size() * 45 / 100;
    const std::string cut = src.Path() + "/cut.mp4";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // repair opens it.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, keep);

    // The pictures wholly before the cut, by the original's own index.
    const std::string err = probe.Path() + "/probe.err";
    const std::string packets =
        Output("ffprobe -v error -select_streams v:0 -show_entries packet=pos,size -of csv=p=0 '" + whole + "'", err);
    int frames = 0;
    std::size_t at = 0;
    while (at < packets.size()) {
        long long size = 0, pos = 0;  // ffprobe's order
        // Lines without two numbers are passed over. A picture counts only if its last byte lies
        // before the cut.
        if (std::sscanf(packets.c_str() + at, "%lld,%lld", &size, &pos) == 2 &&
            pos + size <= static_cast<long long>(keep))
            ++frames;
        // Moves to the next line, or to the end of the text when there is no further newline,
        // which ends the loop.
        at = packets.find('\n', at);
        at = at == std::string::npos ? packets.size() : at + 1;
    }
    // Guards the test itself: the cut has to leave a real part of the drive, neither almost
    // nothing nor almost all.
    ASSERT_GT(frames, 50);
    ASSERT_LT(frames, 200);

    const std::string out = dir.Path() + "/first.mp4";
    repair::RepairOutcome outcome;
    // No progress callback is given here; the repair has to work without one.
    ASSERT_TRUE(repair::RepairRecording({cut, Fixture("drive_moov_last.mp4"), out}, nullptr, &outcome))
        << outcome.error;
    EXPECT_EQ(outcome.videoFrames, frames);
    EXPECT_EQ(Output("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of "
                     "csv=p=0 '" + out + "'",
                     err),
              std::to_string(frames) + "\n");
    // One record a second, from 0 s: those up to the copy's length.
    const std::vector<GPSRecord> source = Records(whole);
    ASSERT_EQ(source.size(), 10u);
    // Whole seconds of the copy, plus the record at 0 s. With 112 frames, 4480 / 1000 is 4, so the
    // records of seconds 0 to 4 are expected.
    const std::vector<GPSRecord> expected(source.begin(), source.begin() + frames * 40 / 1000 + 1);
    EXPECT_TRUE(SameRecords(outcome.records, expected)) << outcome.records.size();
    EXPECT_TRUE(SameRecords(Records(out), expected)) << Records(out).size();
    EXPECT_FALSE(outcome.recordsLost);
}

// Sound that no longer decodes where it lies between two pictures: the copy
// keeps every picture and no sound, and says so.
TEST(RepairSoundLost, TheVideoAloneAndASentence)
{
    desktop::TempDir src("repair_sound_src_"), dir("repair_sound_out_"), probe("repair_probe_");
    const std::string err = probe.Path() + "/probe.err";
    // An audio frame half-way through, by the original's own index.
    const std::string packets = Output("ffprobe -v error -select_streams a:0 -show_entries packet=pos,size -of "
                                       "csv=p=0 '" + Fixture("drive_moov_last.mp4") + "'",
                                       err);
    // Position first and size second, the reverse of the order in which ffprobe prints them.
    std::vector<std::pair<long long, long long>> frames;
    for (std::size_t at = 0; at < packets.size();) {
        long long size = 0, pos = 0;  // ffprobe's order
        if (std::sscanf(packets.c_str() + at, "%lld,%lld", &size, &pos) == 2)
            frames.push_back({pos, size});
        at = packets.find('\n', at);
        at = at == std::string::npos ? packets.size() : at + 1;
    }
    ASSERT_GT(frames.size(), 400u);
    // Positions measured in the whole drive are used on this cut file, so both must hold the media
    // data at the same place. The cut lies behind it, in the index, so every picture is still
    // there.
    std::string bytes = desktop::ReadFile(Fixture("cut_in_moov.mp4"));
    // A frame from the middle has pictures on both sides, so the walk must get past it to recover
    // the rest.
    const auto [pos, size] = frames[frames.size() / 2];
    ASSERT_GT(size, 16);
    std::uint32_t noise = 12345;
    for (long long i = 0; i < size; ++i) {
        // A fixed start value repeats the same noise on every run. The top byte is used because
        // the low bits of such a generator repeat after short periods.
        noise = noise * 1103515245u + 12345u;
        // Overwrites in place, so the file length and all other positions stay as they were.
        bytes[static_cast<std::size_t>(pos + i)] = static_cast<char>(noise >> 24);
    }
    const std::string cut = src.Path() + "/cut.mp4";
    std::ofstream(cut, std::ios::binary) << bytes;

    const std::string out = dir.Path() + "/cut.mp4";
    repair::RepairOutcome outcome;
    ASSERT_TRUE(repair::RepairRecording({cut, Fixture("drive_moov_last.mp4"), out}, nullptr, &outcome))
        << outcome.error;
    EXPECT_EQ(outcome.videoFrames, 250);
    EXPECT_FALSE(outcome.audioKept);
    EXPECT_TRUE(outcome.audioLost);
    EXPECT_EQ(outcome.audioFrames, 0);
    EXPECT_NE(outcome.Summary("cut.mp4").find(
                  "The sound could not be told apart from the pictures: the copy holds the video alone."),
              std::string::npos)
        << outcome.Summary("cut.mp4");
    // No stream is selected, so ffprobe lists them all, and a single line shows that the copy has
    // no audio track.
    EXPECT_EQ(Output("ffprobe -v error -count_frames -show_entries stream=codec_type,nb_read_frames -of csv=p=0 '" +
                         out + "'",
                     err),
              "video,250\n");
    EXPECT_EQ(Output("ffmpeg -nostdin -v error -i '" + out + "' -f null -", err), "");
    EXPECT_EQ(desktop::ReadFile(err), "");
}

TEST(RepairRefuses, WithASentenceAndNothingLeft)
{
    desktop::TempDir alone("repair_alone_"), wrong("repair_wrong_");
    // One folder holds nothing but the cut recording, the other also a recording of a different
    // size, so the search for a reference must fail in both for different reasons.
    Copy(Fixture("cut_in_video.mp4"), alone.Path() + "/0002.MP4");
    Copy(Fixture("cut_in_video.mp4"), wrong.Path() + "/0002.MP4");
    Copy(Fixture("other_size.mp4"), wrong.Path() + "/0001.MP4");
    // `said` may be just a part of the sentence, as it is looked for anywhere in the error.
    const struct {
        const char* label;
        std::string cut, reference;
        const char* out;  // in the output folder
        const char* said;
    } cases[] = {
        {"nothing whole", Fixture("cut_after_mdat_header.mp4"), "", "a.mp4",
         "cut_after_mdat_header.mp4 holds no whole video frame: nothing can be recovered."},
        {"reference of another size", Fixture("cut_in_video.mp4"), Fixture("other_size.mp4"), "a.mp4",
         "cut_in_video.mp4 needs a healthy recording made by the same camera at the same resolution, and "
         "other_size.mp4 is none."},
        {"reference cut itself", Fixture("cut_in_video.mp4"), Fixture("cut_in_moov.mp4"), "a.mp4", "is none."},
        {"no reference in the folder", alone.Path() + "/0002.MP4", "", "a.MP4",
         "0002.MP4 needs a healthy recording made by the same camera at the same resolution, and the folder holds "
         "none."},
        {"only another size in the folder", wrong.Path() + "/0002.MP4", "", "a.MP4", "the folder holds none."},
        {"not damaged", Fixture("drive_moov_last.mp4"), "", "a.mp4", "drive_moov_last.mp4 is not damaged"},
        {"not an MP4", Fixture("not_a_stream.ts"), "", "a.mp4", "not_a_stream.ts is no MP4 recording."},
        {"missing", Fixture("nothing_here.mp4"), "", "a.mp4", "nothing_here.mp4 could not be read."},
        {"output exists", Fixture("cut_in_video.mp4"), "", "taken.mp4", "taken.mp4 already exists."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        desktop::TempDir dir("repair_refuse_");
        // Present in every case, so each refusal also shows that a file already in the output
        // folder keeps its name and content.
        std::ofstream(dir.Path() + "/taken.mp4") << "mine";
        repair::RepairOutcome outcome;
        EXPECT_FALSE(repair::RepairRecording({c.cut, c.reference, dir.Path() + "/" + c.out}, nullptr, &outcome));
        EXPECT_NE(outcome.error.find(c.said), std::string::npos) << outcome.error;
        EXPECT_EQ(outcome.videoFrames, 0);
        EXPECT_EQ(desktop::ListTree(dir.Path()), std::vector<std::string>{"/taken.mp4"});
        EXPECT_EQ(desktop::ReadFile(dir.Path() + "/taken.mp4"), "mine");
    }
    // Never beside the recording: its folder may be evidence.
    repair::RepairOutcome outcome;
    // The reference is a good one, so the folder of the output is the only ground for refusing.
    EXPECT_FALSE(repair::RepairRecording({alone.Path() + "/0002.MP4", Fixture("drive_moov_last.mp4"),
                                          alone.Path() + "/0002_repaired.MP4"},
                                         nullptr, &outcome));
    EXPECT_NE(outcome.error.find("another folder"), std::string::npos) << outcome.error;
    EXPECT_EQ(desktop::ListTree(alone.Path()), std::vector<std::string>{"/0002.MP4"});
}

TEST(RepairRefuses, CancelLeavesNothing)
{
    // Cancelled at the first report (before the walk), and once the copy is
    // under way (its temporary file written to).
    const double stops[] = {0.0, 0.3};
    // A stop of 0 refuses the first report; 0.3 lets the repair run until a report reaches that
    // share.
    for (double stop : stops) {
        SCOPED_TRACE(stop);
        desktop::TempDir dir("repair_cancel_");
        std::vector<double> seen;
        repair::RepairOutcome outcome;
        EXPECT_FALSE(repair::RepairRecording({Fixture("cut_in_moov.mp4"), "", dir.Path() + "/a.mp4"},
                                             [&](double d) {
                                                 seen.push_back(d);
                                                 // For a stop of 0 only the first call answers false
                                                 // and later ones would answer true, so a repair that
                                                 // went on after the first refusal would finish and
                                                 // fail the test.
                                                 return d < stop || (stop == 0 && seen.size() > 1);
                                             },
                                             &outcome));
        EXPECT_EQ(outcome.error, "Cancelled.");
        ASSERT_FALSE(seen.empty());
        EXPECT_GE(seen.back(), stop);
        // A report of 1.0 would mean that the copy was already complete when the cancel came.
        EXPECT_LT(seen.back(), 1.0);
        EXPECT_TRUE(outcome.records.empty());
        EXPECT_EQ(desktop::ListTree(dir.Path()), std::vector<std::string>{});
    }
}

TEST(FindReference, NearestHealthyOfTheSameSize)
{
    const std::string found = repair::FindReference(Fixture("cut_in_video.mp4"));
    // The nearest name after the cut ones: none of them is healthy.
    EXPECT_EQ(found, Fixture("drive_moov_first.mp4"));

    desktop::TempDir dir("repair_find_");
    // The folder fills up step by step and the search is repeated after each change, so the order
    // of these copies is part of the test.
    Copy(Fixture("cut_in_video.mp4"), dir.Path() + "/20240501_083010_0002.MP4");
    Copy(Fixture("other_size.mp4"), dir.Path() + "/20240501_083009_0001.MP4");
    Copy(Fixture("cut_in_moov.mp4"), dir.Path() + "/20240501_083011_0003.MP4");
    // One neighbour has another picture size and the other is cut as well, so no reference is
    // found.
    EXPECT_EQ(repair::FindReference(dir.Path() + "/20240501_083010_0002.MP4"), "");
    // Farther away by name, but of the same camera and size.
    Copy(Fixture("short_3s.mp4"), dir.Path() + "/20240501_090000_0009.mp4");
    EXPECT_EQ(repair::FindReference(dir.Path() + "/20240501_083010_0002.MP4"),
              dir.Path() + "/20240501_090000_0009.mp4");
    Copy(Fixture("drive_moov_last.mp4"), dir.Path() + "/20240501_083000_0000.MP4");
    // Two healthy ones as near by name: the earlier.
    Copy(Fixture("midnight.mp4"), dir.Path() + "/20240501_083012_0004.MP4");
    // In name order 0000 and 0004 both lie two places from 0002, though they are 10 and 2 seconds
    // away by the clock: the place counts, not the time.
    EXPECT_EQ(repair::FindReference(dir.Path() + "/20240501_083010_0002.MP4"),
              dir.Path() + "/20240501_083000_0000.MP4");
    // A healthy recording needs no reference.
    EXPECT_EQ(repair::FindReference(dir.Path() + "/20240501_083000_0000.MP4"), "");
}

TEST(RepairedName, KeepsTheExtensionAndNumbersTakenNames)
{
    std::set<std::string> taken;
    // Holds `taken` by reference, so the names assigned further down are seen by the same
    // function.
    const auto isTaken = [&](const std::string& p) { return taken.count(p) > 0; };
    EXPECT_EQ(repair::RepairedName("/o/", "0002.MP4", isTaken), "/o/0002_repaired.MP4");
    // Only the last dot begins the extension.
    EXPECT_EQ(repair::RepairedName("/o/", "a.b.mp4", isTaken), "/o/a.b_repaired.mp4");
    EXPECT_EQ(repair::RepairedName("/o/", "noext", isTaken), "/o/noext_repaired");
    taken = {"/o/0002_repaired.MP4", "/o/0002_repaired_2.MP4"};
    // The plain name and _2 are taken, so numbering, which starts at 2, goes on to 3.
    EXPECT_EQ(repair::RepairedName("/o/", "0002.MP4", isTaken), "/o/0002_repaired_3.MP4");
    // When every name is taken the search must end with an empty string and not run forever.
    EXPECT_EQ(repair::RepairedName("/o/", "0002.MP4", [](const std::string&) { return true; }), "");
}

}  // namespace
