// Clips of the fixture tool's real recordings, checked with the programs
// people open them in (ffprobe, cvlc) and with the viewer's own readers.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "export/clip_writer.h"
#include "platform/platform.h"
#include "playback/recording_telemetry.h"
#include "support/desktop/temp_dir.h"
#include "telemetry/mp4_reader.h"

namespace {

using exporting::ClipOutcome;
using exporting::ClipPiece;
using exporting::WriteClip;

// ORVANA_FIXTURES_DIR comes from the build and has to expand to a string, since the code uses it
// as a value. Names handed to Fixture stay below this folder, so the tables further down list bare
// file names.
const std::string kFixtures = ORVANA_FIXTURES_DIR;
std::string Fixture(const std::string& name) { return kFixtures + "/" + name; }

// Runs a shell command under a time-out; its exit status.
int RunTimed(const std::string& command) { return std::system(("timeout 60 " + command).c_str()); }

// Loads a recording through the viewer's own telemetry reader, which takes the full path and the
// bare file name. A path without a slash also works: npos + 1 wraps to 0, so the whole string is
// the name.
std::vector<GPSRecord> RecordsOf(const std::string& path)
{
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const RecordingTelemetry t = LoadRecordingTelemetry(path.c_str(), name.c_str());
    return t.timeline.Records();
}

// Compares byte for byte, so a value that was rounded or rebuilt on its way through the clip
// counts as different, however close it is. Two empty lists are equal and skip memcmp, because
// data() of an empty vector may be null.
bool SameRecords(const std::vector<GPSRecord>& a, const std::vector<GPSRecord>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(GPSRecord)) == 0);
}

// Both streams close on return, so the bytes are on disk under the new name before a caller
// truncates or removes the copy.
void Copy(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// One span cut from a fixture. A toMs of -1 runs to the recording's end, and fromMs need not fall
// on a key frame. The record range includes both ends: 2 to 6 means five records.
struct Source {
    const char* name;
    std::int64_t fromMs, toMs;
    int firstRecord, lastRecord;  // the source records the clip carries, -1 for none
};

// One clip to write and what it must hold. A start between key frames moves back to the one
// before: 2500 to 6000 ms begins at 2000 ms and lasts 4.0 s. With several sources the lengths add
// up: 7000 ms to the end of a 10 s drive gives 3 s, and a 3 s recording after it makes 6.0 s.
struct ClipCase {
    const char* label;
    const char* out;
    std::vector<Source> sources;
    double seconds;  // the clip's length: from the key frames to the ends
};

class WriteClipTest : public ::testing::TestWithParam<ClipCase> {};

// The clip is checked in layers: what WriteClip reports about it, what the viewer's reader finds
// in it, then what ffprobe, cvlc and orvana-gps make of the file. A failure in a later layer alone
// points at the container rather than at the choice of records.
TEST_P(WriteClipTest, PlaysAndCarriesTheRecordsOfTheSpan)
{
    const ClipCase& c = GetParam();
    desktop::TempDir dir("clip_test_");
    const std::string out = dir.Path() + "/" + c.out;
    std::vector<ClipPiece> pieces;
    std::vector<GPSRecord> expected;
    // Builds the input and the expected records in the same order, so the clip must carry the
    // second source's records after the first's.
    for (const Source& s : c.sources) {
        pieces.push_back({Fixture(s.name), s.fromMs, s.toMs});
        const std::vector<GPSRecord> all = RecordsOf(Fixture(s.name));
        ASSERT_FALSE(all.empty()) << s.name;
        // A first record of -1 ends the loop before it starts, so such a source adds nothing. An
        // index past the source's records makes at() throw, which fails the test instead of
        // shortening the expectation unseen.
        for (int i = s.firstRecord; i >= 0 && i <= s.lastRecord; ++i)
            expected.push_back(all.at(static_cast<std::size_t>(i)));
    }
    ClipOutcome outcome;
    int calls = 0;
    // The callback's result is true on each call, since the count is raised before it is compared.
    // It means "go on", and the count later proves that progress was reported at least once.
    ASSERT_TRUE(WriteClip(pieces, out, [&](double) { return ++calls > 0; }, &outcome)) << outcome.error;
    EXPECT_TRUE(outcome.error.empty());
    EXPECT_GT(calls, 0);
    EXPECT_NEAR(outcome.durationMs / 1000.0, c.seconds, 0.15);
    EXPECT_TRUE(SameRecords(outcome.records, expected)) << outcome.records.size() << " records";
    // The viewer's own reader finds exactly those records in the clip.
    EXPECT_TRUE(SameRecords(RecordsOf(out), expected)) << RecordsOf(out).size() << " records read back";
    // The match is case-sensitive, so a.MP4 and c.MP4 take this check while b.mp4 does not.
    if (std::string(c.out).find(".MP4") != std::string::npos) {
        EXPECT_GE(LocateGPSText(out.c_str()), 0);
    }
    // The clip must be the folder's sole entry, with no working file left beside it. This has to
    // come before ffprobe runs, because its two output files go into the same folder.
    EXPECT_EQ(desktop::ListTree(dir.Path()), std::vector<std::string>{"/" + std::string(c.out)});

    const std::string err = dir.Path() + "/ffprobe.err", dur = dir.Path() + "/ffprobe.out";
    ASSERT_EQ(RunTimed("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + out + "' >'" + dur + "' 2>'" +
                  err + "'"),
              0);
    // At this log level ffprobe prints errors alone, so an empty file means it had no complaint
    // about the clip.
    EXPECT_EQ(desktop::ReadFile(err), "");
    // Text that is no number gives 0 here, which then fails the lower bound.
    const double probed = std::atof(desktop::ReadFile(dur).c_str());
    // A transport stream's audio may run on a little past its video.
    EXPECT_GE(probed, c.seconds - 0.2) << "ffprobe's duration";
    EXPECT_LE(probed, c.seconds + 0.5) << "ffprobe's duration";
    // VLC refuses to run as root: play it as nobody then.
    ::chmod(dir.Path().c_str(), 0755);
    // The temporary folder belongs to the user running the test, so the mode set above lets
    // another user enter it and read the clip. When not root the prefix is empty and cvlc runs as
    // the current user.
    const std::string as = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    EXPECT_EQ(RunTimed(as + "cvlc -q -I dummy --play-and-exit --vout dummy --aout dummy '" + out + "' >/dev/null 2>&1"), 0)
        << "cvlc did not play the clip to its end";
    EXPECT_EQ(RunTimed("'" ORVANA_BIN_DIR "/orvana-gps' '" + out + "' >/dev/null 2>&1"), expected.empty() ? 1 : 0);
}

// Key frames fall on whole seconds; MP4 records are carried by their time
// after record 0 (from the key frame to the end, both included), TS records
// by where their packets lie: each just ahead of its second's key frame.
INSTANTIATE_TEST_SUITE_P(
    Clips, WriteClipTest,
    ::testing::Values(
        ClipCase{"mp4_span", "a.MP4", {{"drive_moov_last.mp4", 2500, 6000, 2, 6}}, 4.0},
        ClipCase{"mp4_moov_first", "b.mp4", {{"drive_moov_first.mp4", 0, 3000, 0, 3}}, 3.0},
        ClipCase{"mp4_two", "c.MP4", {{"drive_moov_last.mp4", 7000, -1, 7, 9}, {"short_3s.mp4", 0, -1, 0, 2}}, 6.0},
        ClipCase{"ts_span", "a.TS", {{"drive.ts", 2500, 6000, 3, 6}}, 4.0},
        ClipCase{"ts_two", "b.ts", {{"drive.ts", 7000, -1, 8, 9}, {"short_3s.ts", 0, -1, 0, 2}}, 6.0},
        ClipCase{"ts_cut_short", "c.ts", {{"cut.ts", 1000, 4000, 2, 4}}, 3.0}),
    [](const auto& row) { return std::string(row.param.label); });

// One input that WriteClip must turn down. The sentence is matched by the file name it holds, not
// word for word; the exact wording is checked for the command further down.
struct Refusal {
    const char* label;
    std::vector<ClipPiece> pieces;  // names below the fixtures
    const char* out;
    const char* named;  // a name the sentence must hold
};

TEST(WriteClipRefuses, BadInputWithASentenceAndNoFileLeft)
{
    const Refusal cases[] = {
        {"missing source", {{"nothing_here.mp4", 0, 2000}}, "a.mp4", "nothing_here.mp4"},
        {"atom chain broken", {{"cut_short.mp4", 0, 2000}}, "a.mp4", "cut_short.mp4"},
        {"not a stream", {{"not_a_stream.ts", 0, 2000}}, "a.ts", "not_a_stream.ts"},
        {"refused kind", {{"drive_moov_last.csv", 0, 2000}}, "a.csv", "drive_moov_last.csv"},
        {"mixed kinds", {{"drive_moov_last.mp4", 0, 2000}, {"drive.ts", 0, 2000}}, "a.mp4", "drive.ts"},
        {"from after to", {{"drive_moov_last.mp4", 5000, 4000}}, "a.mp4", "drive_moov_last.mp4"},
        {"from equals to", {{"drive.ts", 4000, 4000}}, "a.ts", "drive.ts"},
        {"negative from", {{"drive.ts", -1000, 4000}}, "a.ts", "drive.ts"},
        {"past the end", {{"drive_moov_last.mp4", 2000, 60000}}, "a.mp4", "drive_moov_last.mp4"},
        {"from past the end", {{"drive.ts", 30000, -1}}, "a.ts", "drive.ts"},
        {"past a cut stream's end", {{"cut.ts", 1000, 9500}}, "a.ts", "cut.ts"},
        {"second piece missing", {{"drive.ts", 0, 2000}, {"gone.ts", 0, 1000}}, "a.ts", "gone.ts"},
        {"existing output", {{"drive_moov_last.mp4", 0, 2000}}, "taken.mp4", "taken.mp4"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.label);
        desktop::TempDir dir("clip_refuse_");
        // Present in each case, not just in the one that writes to it, so the same two checks at
        // the end show both that nothing was added and that the existing file was left untouched.
        std::ofstream(dir.Path() + "/taken.mp4") << "mine";
        std::vector<ClipPiece> pieces = c.pieces;
        // The table is constant, so the fixture folder is put in front of the paths in a copy.
        for (ClipPiece& p : pieces)
            p.path = Fixture(p.path);
        ClipOutcome outcome;
        EXPECT_FALSE(WriteClip(pieces, dir.Path() + "/" + c.out, nullptr, &outcome));
        EXPECT_NE(outcome.error.find(c.named), std::string::npos) << outcome.error;
        EXPECT_EQ(desktop::ListTree(dir.Path()), std::vector<std::string>{"/taken.mp4"});
        EXPECT_EQ(desktop::ReadFile(dir.Path() + "/taken.mp4"), "mine");
    }
}

// Sources that go away or shrink while the clip is written, and a cancel,
// told through the progress callback.
TEST(WriteClipRefuses, SourcesChangedMidwayAndCancel)
{
    struct Case {
        const char* label;
        const char* first;
        const char* second;
        int action;  // 0 cancel, 1 remove the second, 2 truncate the first, 3 remove the first
        const char* named;
    } cases[] = {
        {"mp4 cancelled", "drive_moov_last.mp4", "short_3s.mp4", 0, "Cancelled."},
        {"ts cancelled", "drive.ts", "short_3s.ts", 0, "Cancelled."},
        {"mp4 second removed", "drive_moov_last.mp4", "short_3s.mp4", 1, "second.mp4"},
        {"ts second removed", "drive.ts", "short_3s.ts", 1, "second.ts"},
        {"mp4 first truncated", "drive_moov_last.mp4", "short_3s.mp4", 2, "first.mp4"},
        {"ts first truncated", "drive.ts", "short_3s.ts", 2, "first.ts"},
        {"mp4 first removed", "drive_moov_last.mp4", "short_3s.mp4", 3, "first.mp4"},
        {"ts first removed", "drive.ts", "short_3s.ts", 3, "first.ts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Sources and output get separate folders, so that the output folder can be required to be
        // empty at the end whatever became of the sources.
        desktop::TempDir src("clip_src_"), dir("clip_out_");
        // Takes everything from the first dot, the dot included, so the copies keep the kind of
        // their fixture: drive.ts becomes first.ts and second.ts.
        const std::string ext = std::string(c.first).substr(std::string(c.first).find('.'));
        const std::string first = src.Path() + "/first" + ext, second = src.Path() + "/second" + ext;
        Copy(Fixture(c.first), first);
        Copy(Fixture(c.second), second);
        bool acted = false;
        // Acts on the first report alone, when writing has already begun, and lets the later ones
        // pass. Only the cancel case answers false; the others answer true, so the failure must
        // come from the changed source and not from the callback.
        auto progress = [&](double) {
            if (acted)
                return true;
            acted = true;
            if (c.action == 0)
                return false;
            if (c.action == 1)
                ::unlink(second.c_str());
            if (c.action == 2) {
                // The copy has to be longer than 300000 bytes for this to cut it, as truncate
                // would otherwise lengthen the file with zeros.
                EXPECT_EQ(::truncate(first.c_str(), 300000), 0);
            }
            // On POSIX a file that is already open stays readable after its name is gone, yet the
            // clip must still fail and name this source.
            if (c.action == 3)
                ::unlink(first.c_str());
            return true;
        };
        ClipOutcome outcome;
        // Both sources are needed: the first is long enough to be in use at the first report, and
        // the second can disappear before its turn.
        EXPECT_FALSE(WriteClip({{first, 0, 9000}, {second, 0, -1}}, dir.Path() + "/clip" + ext, progress, &outcome));
        EXPECT_NE(outcome.error.find(c.named), std::string::npos) << outcome.error;
        EXPECT_TRUE(desktop::ListTree(dir.Path()).empty());
    }
}

// Numbers have four digits and start at 1, and the extension is what follows the last dot, with
// its case kept: a.b.Ts gives a.b_clip_0001.Ts. The last number tried is 9997: with 9996 taken it
// is returned, with 9997 taken the result is empty.
TEST(FreeClipName, NumbersFromOneKeepingTheExtension)
{
    struct Case {
        const char* source;
        int taken;  // numbers 1..taken exist
        const char* expected;
    } cases[] = {
        {"CLIP0001.MP4", 0, "/d/CLIP0001_clip_0001.MP4"},
        {"drive.ts", 2, "/d/drive_clip_0003.ts"},
        {"a.b.Ts", 0, "/d/a.b_clip_0001.Ts"},
        {"noext", 9996, "/d/noext_clip_9997"},
        {"full.mp4", 9997, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        int asked = 0;
        // Stands in for the file system by counting questions instead of looking at names. With
        // two taken, the first two answers are "exists" and the third is "free", giving 0003. It
        // relies on one question per number, asked in rising order.
        const std::string name = exporting::FreeClipName("/d/", c.source, [&](const std::string&) {
            return ++asked <= c.taken;
        });
        EXPECT_EQ(name, c.expected);
    }
}

}  // namespace

// Declared outside the unnamed namespace on purpose: inside it, the name would mean a separate
// function local to this source and would not link.
int RunClipCommand(int argc, char** argv);

namespace {

// Takes the arguments by value, because the pointers lead into these strings and must stay valid
// and writable during the call. As in clip_command_main, no program name comes first. No null
// pointer ends the list, so the count is its only limit.
int Command(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    return RunClipCommand(static_cast<int>(argv.size()), argv.data());
}

// 0 is a written clip, 1 a clip that was refused, and 2 arguments that make no sense. The order
// matters: the second call is refused because the first one left its output in place.
TEST(ClipCommand, ExitStatuses)
{
    desktop::TempDir dir("clip_cli_");
    const std::string out = dir.Path() + "/c.mp4", src = Fixture("drive_moov_last.mp4");
    EXPECT_EQ(Command({src, "--from", "2.5", "--to", "6", "-o", out}), 0);
    EXPECT_TRUE(platform::PathExists(out));
    EXPECT_EQ(Command({src, "--from", "1", "--to", "3", "-o", out}), 1) << "an existing OUT is refused";
    EXPECT_EQ(Command({src, "--from", "x", "--to", "3", "-o", out + "2"}), 2);
    EXPECT_EQ(Command({src, "--to", "3"}), 2);
    EXPECT_EQ(Command({Fixture("missing.mp4"), "--from", "1", "--to", "3", "-o", out + "3"}), 1);
}

// In a process of its own (libav*'s log state is process-wide): a clip
// writes nothing on standard error, a refusal exactly its sentence.
TEST(ClipCommand, StandardErrorHoldsOnlyOurSentences)
{
    // The arguments go into the shell line unquoted so that they split into words, while the paths
    // around them are quoted. The expected sentences name the bare file although the command is
    // given its full path.
    struct Case {
        const char* source;
        const char* args;
        const char* out;
        int status;
        const char* err;
    } cases[] = {
        {"drive_moov_last.mp4", "--from 2.5 --to 6", "a.MP4", 0, ""},
        {"drive.ts", "--from 2.5 --to 6", "a.ts", 0, ""},
        {"missing.mp4", "--from 1 --to 3", "b.mp4", 1, "orvana-export: missing.mp4 could not be read.\n"},
        {"cut_short.mp4", "--from 1 --to 3", "c.mp4", 1,
         "orvana-export: cut_short.mp4 is damaged or could not be read.\n"},
        {"not_a_stream.ts", "--from 1 --to 3", "d.ts", 1,
         "orvana-export: not_a_stream.ts is damaged or no transport stream.\n"},
        {"drive_moov_last.mp4", "--from 2 --to 60", "e.mp4", 1,
         "orvana-export: The times lie outside drive_moov_last.mp4, which is 10.0 s long.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.args);
        desktop::TempDir dir("clip_stderr_");
        const std::string err = dir.Path() + "/err";
        const int status = RunTimed("'" ORVANA_BIN_DIR "/clip_command_main' '" + Fixture(c.source) + "' " + c.args +
                                    " -o '" + dir.Path() + "/" + c.out + "' >/dev/null 2>'" + err + "'");
        // system() returns a wait status, not the exit code itself, so it is taken apart here
        // before the comparison. A run stopped by the time-out gives 124, which matches no row.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_EQ(desktop::ReadFile(err), c.err);
    }
}

}  // namespace
