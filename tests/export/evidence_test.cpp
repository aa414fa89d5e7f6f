// The evidence package over the fixture tool's real recordings, checked
// with the programs an insurer opens it with (sha256sum, unzip, gpsbabel),
// and what a cancel, a vanished source or a taken name leave behind.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "export/evidence.h"
#include "export/report.h"
#include "support/desktop/temp_dir.h"
#include "support/run_command.h"

namespace {

using testsupport::RunCommand;
using testsupport::ShellQuoted;

// ORVANA_FIXTURES_DIR has to be defined by the build as a string literal. The tests copy what they
// need out of this folder and work on the copies, so a test may delete its sources without
// touching the fixtures.
const std::string kFixtures = ORVANA_FIXTURES_DIR;
// The camera names its files by its local clock; the fixtures' GPS time
// starts at 08:30:00 UTC.
const char kFirst[] = "d01_2024-05-01-15-30-02.mp4";
// The stamp is ten seconds later than the first name's, which gives each recording its own clock
// offset in the report.
const char kSecond[] = "d02_2024-05-01-15-30-12.ts";


// Returns false for a missing source and for an empty one too, since inserting a stream buffer
// that yields no characters sets the fail bit on out. Both streams are binary, so the copy keeps
// every byte and the hashes and sizes compared later are those of the fixture.
bool Copy(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() && out.good();
}

// Every name in a folder, hidden ones too, sorted.
std::vector<std::string> Names(const std::string& folder)
{
    // A folder that cannot be opened gives the same empty list as a folder with nothing in it.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(dir);
    }
    // readdir promises no order, so the names are sorted to compare with literal lists. The order
    // is by byte, which puts capitals first: "SHA256SUMS" comes before "recordings".
    std::sort(names.begin(), names.end());
    return names;
}

// Gets the digest from sha256sum rather than from the code under test, so the report is checked
// against an independent result. The tool prints 64 hex digits, then the file name; the first 64
// characters are the digest.
std::string Sha256Of(const std::string& path)
{
    std::string out;
    RunCommand("sha256sum " + ShellQuoted(path), &out);
    return out.substr(0, 64);
}

// Counts newline characters, so a last line without one is not counted, while a header row is.
int Lines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Each test gets a new fixture object and with it two new temporary folders. Sources and output
// are kept apart, so that whatever Names(parent_) finds was put there by WriteEvidence. A test may
// change request_ freely, as the next one starts from SetUp again.
class Evidence : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an empty path, Source would name files in the root of the file system, so the setup
        // stops here.
        ASSERT_FALSE(sources_.Path().empty());
        ASSERT_TRUE(Copy(kFixtures + "/drive_moov_last.mp4", Source(kFirst)));
        ASSERT_TRUE(Copy(kFixtures + "/drive.ts", Source(kSecond)));
        // Only the PNG signature is real; the rest is text. The stream is a temporary, so the file
        // is closed and complete when the statement ends. The space in the name is there for the
        // report test, which looks for it encoded as %20.
        std::ofstream(Source("frame 1.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n not really a picture";
        parent_ = out_.Path();
        // The smallest useful request: two recordings, with no clip, stills, marks or zip. The
        // tests add what they need to it.
        request_.recordings = {Source(kFirst), Source(kSecond)};
        request_.parentFolder = parent_;
        request_.packageName = "Evidence_20240501_153002";
    }
    std::string Source(const std::string& name) const { return sources_.Path() + "/" + name; }
    // Joins the parent folder, package name and relative path, so it gives a usable path only
    // after SetUp has filled parent_ and packageName.
    std::string Package(const std::string& relative) const
    {
        return parent_ + "/" + request_.packageName + "/" + relative;
    }

    desktop::TempDir sources_{"evidence_sources_"};
    desktop::TempDir out_{"evidence_out_"};
    std::string parent_;
    exporting::EvidenceRequest request_;
};

TEST_F(Evidence, TwoRecordingsWithAClipCheckWithTheRealTools)
{
    request_.clip = {exporting::ClipPiece{Source(kFirst), 2000, 6000}};
    request_.stills = {Source("frame 1.png")};
    request_.marks = {exporting::ExportMark{"Impact", 10.7752, 106.6936, -1}};
    request_.zip = true;
    // Every progress share is kept and checked at the end of the test. The callback answers true
    // each time, which lets the writing go on.
    std::vector<double> shares;
    exporting::EvidenceOutcome outcome;
    ASSERT_TRUE(exporting::WriteEvidence(
        request_, [&](double done) { shares.push_back(done); return true; }, &outcome))
        << outcome.error;
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.folder, parent_ + "/" + request_.packageName);
    EXPECT_EQ(outcome.zip, outcome.folder + ".zip");
    // Nothing else, no temporary left beside the package.
    EXPECT_EQ(Names(parent_), (std::vector<std::string>{request_.packageName, request_.packageName + ".zip"}));

    // The files listed are exactly those in the folder, SHA256SUMS last.
    std::vector<std::string> listed;
    // Dropping the first character makes each entry relative to the package, as in outcome.files.
    // Only files is sorted below, so the comparison relies on ListTree giving its entries in
    // sorted order and leaving out the folders themselves.
    for (const std::string& f : desktop::ListTree(outcome.folder))
        listed.push_back(f.substr(1));
    // A copy, because sorting loses the order of writing. The check that SHA256SUMS is last has to
    // come before the sort, which moves it ahead of the lower-case names.
    std::vector<std::string> files = outcome.files;
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.back(), "SHA256SUMS");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, listed);
    for (const char* want : {"recordings/d01_2024-05-01-15-30-02.mp4", "recordings/d02_2024-05-01-15-30-12.ts",
                             "stills/frame 1.png", "track.gpx", "track.kml", "report.html"})
        EXPECT_NE(std::find(files.begin(), files.end(), want), files.end()) << want;
    // The clip's file name is left open here; it is found by its folder and ending. "clip/" and
    // ".mp4" make 9 characters, so a size above 9 asks for at least one character between them and
    // keeps size() - 4 from wrapping below zero.
    const auto clip = std::find_if(files.begin(), files.end(),
                                   [](const std::string& f) { return f.rfind("clip/", 0) == 0 && f.size() > 9 &&
                                                                     f.compare(f.size() - 4, 4, ".mp4") == 0; });
    ASSERT_NE(clip, files.end());

    std::string out;
    // The names in SHA256SUMS are relative to the package, so the tool has to run inside that
    // folder. The path is quoted once for the inner script, and the whole script once more as the
    // argument of sh -c. With --strict a malformed line fails the check as well.
    EXPECT_EQ(RunCommand("sh -c " + ShellQuoted("cd " + ShellQuoted(outcome.folder) + " && sha256sum --strict -c SHA256SUMS"), &out),
              0)
        << out;
    // sha256sum -c prints one line for each file it checks. SHA256SUMS cannot hold its own hash,
    // hence one line fewer than there are files.
    EXPECT_EQ(Lines(out), static_cast<int>(outcome.files.size()) - 1) << out;

    // -t unpacks every entry in memory and compares its CRC; -Z1 then lists the entry names one a
    // line. The newline in the search below makes each name match up to its end, and the package
    // name in front shows that the archive unpacks into a single folder.
    EXPECT_EQ(RunCommand("unzip -tq " + ShellQuoted(outcome.zip) + " 2>&1", &out), 0) << out;
    EXPECT_EQ(RunCommand("unzip -Z1 " + ShellQuoted(outcome.zip), &out), 0);
    for (const std::string& f : outcome.files)
        EXPECT_NE(out.find(request_.packageName + "/" + f + "\n"), std::string::npos) << f;

    // gpsbabel reads both tracks: ten fixes per recording, and the mark.
    EXPECT_EQ(RunCommand("gpsbabel -i gpx -f " + ShellQuoted(Package("track.gpx")) + " -x transform,wpt=trk,del -o unicsv -F -",
                  &out),
              0);
    EXPECT_NE(out.find("10.7"), std::string::npos) << out;
    EXPECT_EQ(RunCommand("gpsbabel -t -i gpx -f " + ShellQuoted(Package("track.gpx")) + " -o unicsv -F -", &out), 0);
    // unicsv writes one header row and then one row for each point: 1 + 2 recordings of 10 fixes.
    EXPECT_EQ(Lines(out), 1 + 20) << out;
    EXPECT_EQ(RunCommand("gpsbabel -t -i kml -f " + ShellQuoted(Package("track.kml")) + " -o unicsv -F - 2>&1", &out), 0) << out;
    EXPECT_GT(Lines(out), 1) << out;
    // The clip's own track lies beside it under the same stem, "clip/x.mp4" giving "clip/x.gpx".
    // The iterator is still valid because files has not been changed since it was found.
    const std::string clipGpx = clip->substr(0, clip->size() - 4) + ".gpx";
    EXPECT_EQ(RunCommand("gpsbabel -t -i gpx -f " + ShellQuoted(Package(clipGpx)) + " -o unicsv -F -", &out), 0) << clipGpx;
    EXPECT_GT(Lines(out), 1) << out;

    // The recordings byte for byte.
    for (const char* name : {kFirst, kSecond})
        EXPECT_EQ(desktop::ReadFile(Package(std::string("recordings/") + name)), desktop::ReadFile(Source(name)))
            << name;

    const std::string report = desktop::ReadFile(Package("report.html"));
    for (const char* name : {kFirst, kSecond}) {
        struct stat st;
        ASSERT_EQ(::stat(Source(name).c_str(), &st), 0);
        EXPECT_NE(report.find(name), std::string::npos) << name;
        // The size stands in the report as plain digits without grouping, just as std::to_string
        // writes it.
        EXPECT_NE(report.find(std::to_string(st.st_size) + " bytes"), std::string::npos) << name;
        EXPECT_NE(report.find(Sha256Of(Source(name))), std::string::npos) << name;
    }
    // Camera time in the name against the GPS time of the first record.
    EXPECT_NE(report.find("+07:00:02"), std::string::npos);
    // The offset is the name's time less the GPS time: 15:30:12 - 08:30:00 = 7:00:12. The second
    // fixture's first record therefore also counts as 08:30:00, although its name is ten seconds
    // later.
    EXPECT_NE(report.find("+07:00:12"), std::string::npos);
    EXPECT_NE(report.find("<svg"), std::string::npos);
    // The file on disk keeps its space, but the link has to carry it percent-encoded.
    EXPECT_NE(report.find("<img src=\"stills/frame%201.png\""), std::string::npos);
    EXPECT_NE(report.find("Impact"), std::string::npos);
    // The report has to open from the folder alone: no script, and no picture fetched over the
    // network.
    EXPECT_EQ(report.find("<script"), std::string::npos);
    EXPECT_EQ(report.find("src=\"http"), std::string::npos);
    EXPECT_NE(report.find("@media print"), std::string::npos);

    ASSERT_FALSE(shares.empty());
    // Shares may repeat but must not go back, and the last one has to be exactly 1, so a progress
    // bar fed with them ends full.
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GE(shares.front(), 0.0);
    EXPECT_DOUBLE_EQ(shares.back(), 1.0);
}

TEST_F(Evidence, WithoutAClipOrZipTheDriveIsTheSpan)
{
    exporting::EvidenceOutcome outcome;
    // An empty function stands for no progress callback; the writer has to run through without
    // calling it.
    ASSERT_TRUE(exporting::WriteEvidence(request_, {}, &outcome)) << outcome.error;
    EXPECT_EQ(outcome.zip, "");
    EXPECT_EQ(Names(parent_), (std::vector<std::string>{request_.packageName}));
    // Names looks at the top level only. There is no "clip" or "stills" entry, as a folder is not
    // made for something that was not asked for.
    EXPECT_EQ(Names(outcome.folder),
              (std::vector<std::string>{"SHA256SUMS", "recordings", "report.html", "track.gpx", "track.kml"}));
    std::string out;
    EXPECT_EQ(RunCommand("sh -c " + ShellQuoted("cd " + ShellQuoted(outcome.folder) + " && sha256sum --strict -c SHA256SUMS"), &out),
              0)
        << out;
}

// A cancel at any point, and a source that goes away while the package is
// written, leave the parent folder as it was.
TEST_F(Evidence, ACancelOrAVanishedSourceLeavesNothing)
{
    request_.clip = {exporting::ClipPiece{Source(kFirst), 1000, 4000}};
    request_.stills = {Source("frame 1.png")};
    request_.zip = true;
    struct Case {
        const char* what;
        double cancelAt;  // share at which the answer turns false; -1 never
        bool removeSecond;
        const char* error;
    } cases[] = {
        {"cancel at the start", 0.0, false, "Cancelled."},
        {"cancel copying", 0.1, false, "Cancelled."},
        {"cancel in the zip", 0.8, false, "Cancelled."},
        {"cancel at the end", 1.0, false, "Cancelled."},
        {"second recording removed", -1, true, "d02_2024-05-01-15-30-12.ts could not be read."},
    };
    for (const Case& c : cases) {
        // Puts the second recording back before the case that deletes it, so the case does not
        // depend on its place in the table.
        if (c.removeSecond) {
            ASSERT_TRUE(Copy(kFixtures + "/drive.ts", Source(kSecond)));
        }
        exporting::EvidenceOutcome outcome;
        int calls = 0;
        const bool ok = exporting::WriteEvidence(
            request_,
            [&](double done) {
                ++calls;
                // The source goes away only once some progress was reported, so it is still there
                // when the writing starts. Later calls try the unlink again, which fails without
                // harm.
                if (c.removeSecond && done > 0)
                    ::unlink(Source(kSecond).c_str());
                // With cancelAt 0.8 a share of 0.79 goes on and 0.8 stops. At 0.0 even the first
                // call stops, and at 1.0 only the final share does, so the package must still be
                // removable when 1.0 is reported.
                return c.cancelAt < 0 || done < c.cancelAt;
            },
            &outcome);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(outcome.error, c.error) << c.what;
        EXPECT_EQ(outcome.folder, "") << c.what;
        EXPECT_TRUE(outcome.files.empty()) << c.what;
        // Shows that the failure came after the writer had begun to report, not from a check of
        // the request beforehand.
        EXPECT_GT(calls, 0) << c.what;
        // Hidden names count too, so a temporary file or folder left behind fails here.
        EXPECT_EQ(Names(parent_), std::vector<std::string>{}) << c.what;
    }
}

TEST_F(Evidence, WhatIsThereIsNeverReplaced)
{
    struct Case {
        const char* what;
        const char* existing;  // made in the parent folder first
        // folder tells whether the existing entry is made as a directory or as a file; zip tells
        // whether the request asks for an archive. The zip's name is tested only where one is
        // asked for.
        bool folder, zip;
        const char* error;
    } cases[] = {
        {"package folder taken", "Evidence_20240501_153002", true, false,
         "Evidence_20240501_153002 already exists in "},
        {"package name taken by a file", "Evidence_20240501_153002", false, false,
         "Evidence_20240501_153002 already exists in "},
        {"zip taken", "Evidence_20240501_153002.zip", false, true,
         "Evidence_20240501_153002.zip already exists in "},
    };
    for (const Case& c : cases) {
        // A new parent for each case, so that one case's existing entry cannot get in the way of
        // the next.
        desktop::TempDir parent("evidence_taken_");
        const std::string path = parent.Path() + "/" + c.existing;
        if (c.folder)
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        else
            std::ofstream(path) << "mine";
        exporting::EvidenceRequest request = request_;
        request.parentFolder = parent.Path();
        request.zip = c.zip;
        exporting::EvidenceOutcome outcome;
        EXPECT_FALSE(exporting::WriteEvidence(request, {}, &outcome)) << c.what;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The message goes on with text that the table does not hold.
        EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << c.what << ": " << outcome.error;
        // When just the zip name is taken, the package folder must not appear either: the request
        // fails as a whole.
        EXPECT_EQ(Names(parent.Path()), std::vector<std::string>{c.existing}) << c.what;
        if (!c.folder) {
            EXPECT_EQ(desktop::ReadFile(path), "mine") << c.what;
        }
    }
}

TEST_F(Evidence, BadRequestsWriteNothing)
{
    // Opening a FIFO for reading blocks until a writer comes. A WriteEvidence that opened it like
    // a plain file would hang this test rather than fail it.
    ASSERT_EQ(::mkfifo(Source("fifo.mp4").c_str(), 0600), 0);
    // The name ends like a recording's, so only the file type can tell that it is none.
    ASSERT_EQ(::mkdir(Source("folder.mp4").c_str(), 0755), 0);
    struct Case {
        const char* what;
        std::vector<std::string> recordings;
        std::vector<std::string> stills;
        std::string name;
        const char* error;
    } cases[] = {
        {"missing recording", {Source("gone.mp4")}, {}, "E", "gone.mp4 could not be read."},
        {"FIFO", {Source("fifo.mp4")}, {}, "E", "fifo.mp4 could not be read."},
        {"folder", {Source("folder.mp4")}, {}, "E", "folder.mp4 could not be read."},
        {"missing still", {Source(kFirst)}, {Source("gone.png")}, "E", "gone.png could not be read."},
        {"no recording", {}, {}, "E", "No recording was given."},
        {"same name twice", {Source(kFirst), Source(kFirst)}, {}, "E",
         "Two files are named recordings/d01_2024-05-01-15-30-02.mp4."},
        {"name with a slash", {Source(kFirst)}, {}, "a/b", "The package name \"a/b\" is no file name."},
        {"empty name", {Source(kFirst)}, {}, "", "The package name \"\" is no file name."},
    };
    for (const Case& c : cases) {
        // A copy for each case with just the lists and the name exchanged. Where a file is at
        // fault the package name is the valid "E", so the expected error can only come from the
        // files.
        exporting::EvidenceRequest request = request_;
        request.recordings = c.recordings;
        request.stills = c.stills;
        request.packageName = c.name;
        exporting::EvidenceOutcome outcome;
        EXPECT_FALSE(exporting::WriteEvidence(request, {}, &outcome)) << c.what;
        EXPECT_EQ(outcome.error, c.error) << c.what;
        EXPECT_EQ(Names(parent_), std::vector<std::string>{}) << c.what;
    }
}

// 25202 is 7 * 3600 + 2. The sign has to survive where the hours are zero, as in -1, and 360000 is
// 100 hours, which must neither wrap at 24 nor be cut to two digits.
TEST(Report, ClockOffsetText)
{
    struct Case {
        long long seconds;
        const char* text;
    } cases[] = {
        {0, "+00:00:00"}, {25202, "+07:00:02"}, {-1800, "-00:30:00"}, {-1, "-00:00:01"}, {360000, "+100:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exporting::OffsetText(c.seconds), c.text) << c.seconds;
}

TEST(Report, ClockOffsetNeedsANameTimeAndAFix)
{
    exporting::ReportRecording r;
    std::int64_t offset = 0;
    // Neither time is known yet. Next only the name's time is, and that is not enough either.
    EXPECT_FALSE(exporting::ClockOffset(r, &offset));
    r.nameTime = 1000;
    EXPECT_FALSE(exporting::ClockOffset(r, &offset));
    drives::TrackPoint p;
    p.time = 900;
    p.playMs = 3000;  // the first fix came 3 s into the recording
    r.track.points.push_back(p);
    ASSERT_TRUE(exporting::ClockOffset(r, &offset));
    // A fix at 900 seen 3 s into the recording puts its start at 897 by GPS; the name says 1000,
    // so the camera's clock is 1000 - 897 = 103 s ahead.
    EXPECT_EQ(offset, 103);
}

TEST(Report, EveryTextIsEscaped)
{
    exporting::ReportContent content;
    // Markup goes into each text that comes from outside: title, file name, hash, still path and
    // mark name. Each reaches the page by its own way and could miss the escaping on its own.
    content.title = "<b>&\"'";
    exporting::ReportRecording r;
    r.name = "<script>alert(1)</script>\x01.mp4";
    r.sha256 = "\"><i>";
    content.recordings.push_back(r);
    content.stills = {"stills/a\"b#?.png"};
    content.marks = {exporting::ExportMark{"</td><script>", 1, 2, -1}};
    const std::string html = exporting::ReportHtml(content);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // This holds only as long as the report's own markup uses no <b> or <i> tags.
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("<i>"), std::string::npos);
    EXPECT_EQ(html.find('\x01'), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;?.mp4"), std::string::npos);
    // A raw # or ? in a link would begin a fragment or a query and the picture would not be found.
    // The slash between folder and file stays as it is.
    EXPECT_NE(html.find("src=\"stills/a%22b%23%3F.png\""), std::string::npos);
}

// The path picture is valid SVG that a renderer draws, for a drive, for a
// car that stood still and for no fix at all.
TEST(Report, PathPictureRenders)
{
    desktop::TempDir folder("evidence_svg_");
    // The three points of still are all default ones and so lie in the same place. Their box has
    // no width or height, and scaling by it unguarded would divide by zero.
    std::vector<drives::TrackPoint> drive, still(3);
    for (int i = 0; i < 50; ++i) {
        drives::TrackPoint p;
        p.latitude = 60.0 + i * 0.0002;
        p.longitude = 10.0 + i * 0.0004;
        drive.push_back(p);
    }
    struct Case {
        const char* what;
        std::vector<std::vector<drives::TrackPoint>> segments;
        const char* holds;
    } cases[] = {
        {"drive", {drive}, "Start"},
        {"standstill", {still}, "End"},
        {"no fix", {{}}, "No GPS fix"},
    };
    for (const Case& c : cases) {
        const std::string svg = exporting::PathSvg(c.segments, 400, 300);
        EXPECT_NE(svg.find(c.holds), std::string::npos) << c.what;
        // A division of zero by zero would be printed as "nan".
        EXPECT_EQ(svg.find("nan"), std::string::npos) << c.what;
        const std::string path = folder.Path() + "/path.svg";
        std::ofstream(path) << svg;
        EXPECT_EQ(RunCommand("rsvg-convert -o " + ShellQuoted(folder.Path() + "/path.png") + " " + ShellQuoted(path) + " 2>&1"), 0)
            << c.what;
    }
    // Longitude scaled by cos(60°) = 0.5: the drive's box is as wide as it
    // is high (0.0098° north, 0.0196° east), so the line runs at 45°.
    const std::string svg = exporting::PathSvg({drive}, 400, 400);
    // The first pair of numbers starts 8 characters on, the length of points=" itself.
    const auto points = svg.find("points=\"");
    ASSERT_NE(points, std::string::npos);
    double x0, y0;
    ASSERT_EQ(std::sscanf(svg.c_str() + points + 8, "%lf,%lf", &x0, &y0), 2);
    // Searches back for the space before the last pair. Starting 2 characters before the closing
    // quote skips a blank that might follow that pair.
    const auto last = svg.rfind(' ', svg.find("\"/>", points) - 2);
    double x1, y1;
    ASSERT_EQ(std::sscanf(svg.c_str() + last + 1, "%lf,%lf", &x1, &y1), 2);
    // y grows downwards in SVG, so a drive to the north ends at a smaller y; y0 - y1 keeps the
    // ratio positive.
    EXPECT_NEAR((x1 - x0) / (y0 - y1), 1.0, 0.01);
}

}  // namespace
