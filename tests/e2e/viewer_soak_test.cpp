// The viewer left running: fifty one-second recordings played one after
// another with the map following, resident memory, open files and threads
// compared between the 10th and the 50th, and the log watched. The same run
// reports how fast the viewer gets going beside cvlc on the same files:
// start to the first video frame on screen, start to the map page ready, and
// the end of one recording to the next one's first frame. The figures are
// printed and written to e2e/soak-report.txt in the build tree.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/viewer_session.h"
#include "e2e/viewer_spots.h"

namespace {

using namespace e2e;

constexpr int kRecordings = 50;
constexpr int kRecordingMs = 1000;

// A few pixels of the test picture's first colour bar, which the fixture
// tool tints in turn (red, green, blue) from one recording to the next:
// from the player's corner, and from the corner of cvlc's window (which
// takes the video's own size).
constexpr Rect kViewerBar{163, 411, 6, 6};
constexpr Rect kCvlcBar{37, 217, 6, 6};
constexpr Rect kViewerLetterbox{40, 250, 6, 6};

// 'r', 'g' or 'b' for a clearly tinted bar, 0 for black or anything else.
char Tint(uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    const int top = std::max({r, g, b});
    if (top < 100)
        return 0;
    if (r == top && g < top / 2 && b < top / 2)
        return 'r';
    if (g == top && r < top / 2 && b < top / 2)
        return 'g';
    if (b == top && r < top / 2 && g < top / 2)
        return 'b';
    return 0;
}

// Watches one spot of the screen for each recording's first frame: the
// first time the tint that recording must show appears there after the
// previous one's. (The viewer can show a frame of another tint in between,
// see the report; such a frame is not counted as a first frame.)
struct TintWatch {
    std::vector<std::pair<char, Clock::time_point>> changes;  // every change
    std::map<size_t, Clock::time_point> firsts;               // by recording
    std::string seen;
    static char Expected(size_t recording) { return "rgb"[recording % 3]; }
    // `border`: a spot of the letterbox beside the picture, black while the
    // picture is shown at its own shape (none for cvlc, whose window is the
    // picture); a frame drawn over it is stretched, and counted as a stray.
    // `recording`: the one playing now, when the caller knows it (the
    // viewer tells the map); otherwise the one after the last first frame.
    void Sample(Desktop& desktop, const Rect& at, const Rect& border = {}, long recording = -1)
    {
        char tint = Tint(desktop.MeanColour(at));
        if (tint && border.width > 0 && (desktop.MeanColour(border) & 0xe0e0e0) != 0)
            tint = 's';
        if (!tint || (!changes.empty() && changes.back().first == tint))
            return;
        const auto now = Clock::now();
        changes.push_back({tint, now});
        seen += tint;
        const size_t due = recording >= 0 ? static_cast<size_t>(recording) : firsts.size();
        if (tint == Expected(due) && !firsts.count(due))
            firsts[due] = now;
    }
    // Time from the end of each recording (its first frame plus its length)
    // to the next one's first frame.
    std::vector<long> Gaps() const
    {
        std::vector<long> gaps;
        for (auto it = firsts.begin(); it != firsts.end(); ++it) {
            const auto next = std::next(it);
            if (next == firsts.end() || next->first != it->first + 1)
                continue;
            gaps.push_back(
                static_cast<long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(next->second - it->second).count()) -
                kRecordingMs);
        }
        return gaps;
    }
    // Frames of a tint that was not the one due.
    size_t Strays() const { return changes.size() - firsts.size(); }
};

std::string Stats(const std::vector<long>& v)
{
    if (v.empty())
        return "n/a";
    std::vector<long> s = v;
    std::sort(s.begin(), s.end());
    const double mean = std::accumulate(s.begin(), s.end(), 0.0) / static_cast<double>(s.size());
    char out[128];
    std::snprintf(out, sizeof out, "median %ld ms, mean %.0f ms, max %ld ms over %zu", s[s.size() / 2], mean,
                  s.back(), s.size());
    return out;
}

double Median(std::vector<long> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return static_cast<double>(v[v.size() / 2]);
}

// Log lines the libraries write about the machine, not about the viewer:
// no sound card, no session bus, no GPU.
bool EnvironmentNoise(const std::string& line)
{
    static const char* const kinds[] = {"ALSA lib", "audio output", "decoder error: failed to create audio",
                                        "No such file or directory.", "dbus_screensaver", "libplacebo",
                                        "VDPAU", "dconf", "XDG_RUNTIME_DIR", "PulseAudio"};
    if (line.find_first_not_of(" \t\r") == std::string::npos)
        return true;
    for (const char* k : kinds)
        if (line.find(k) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> LinesAfter(const std::string& text, size_t offset)
{
    std::vector<std::string> out;
    std::istringstream in(text.substr(std::min(offset, text.size())));
    std::string line;
    while (std::getline(in, line))
        if (!EnvironmentNoise(line))
            out.push_back(line);
    return out;
}

std::vector<std::string> SoakCard()
{
    std::vector<std::string> out;
    const std::string folder = std::string(ORVANA_SOAK_CARD) + "/Camera/normal";
    for (const std::string& f : ListTree(folder))
        out.push_back(folder + f);
    return out;
}

std::vector<ExpectedRecord> FirstRecords(const std::vector<std::string>& paths)
{
    std::vector<ExpectedRecord> out;
    for (const std::string& p : paths) {
        const std::string name = p.substr(p.rfind('/') + 1);
        const auto records = ReadExpectedRecords(std::string(ORVANA_SOAK_CARD) + "/expected/" + name + ".csv");
        out.push_back(records.empty() ? ExpectedRecord{} : records.front());
    }
    return out;
}

struct Report {
    std::ostringstream text;
    void Line(const std::string& s)
    {
        std::printf("%s\n", s.c_str());
        text << s << "\n";
    }
};

TEST(ViewerSoak, FiftyRecordingsWithTheMapFollowingAndTheSpeedBesideCvlc)
{
    const std::vector<std::string> card = SoakCard();
    ASSERT_EQ(card.size(), static_cast<size_t>(kRecordings)) << "the soak card from the fixture tool";
    const std::vector<ExpectedRecord> firsts = FirstRecords(card);
    ::mkdir(ORVANA_E2E_OUTPUT, 0755);
    const std::string output = std::string(ORVANA_E2E_OUTPUT) + "/soak";
    RemoveTree(output);
    Report report;

    // ---- the viewer ----
    ViewerRun run;
    {
        RunOptions options;
        options.arguments = {card.front()};
        options.outputDir = output;
        std::string error;
        ASSERT_TRUE(run.Start(options, &error)) << error;
    }
    Desktop& screen = run.Screen();
    Window player = 0;
    long firstFrameMs = -1;
    TintWatch viewerTints;
    ProcessFigures at10, at50;
    std::vector<long> series;  // resident memory after every 5th recording
    std::vector<long> threadSeries;  // threads, read at the same moments
    size_t logAt10 = 0;
    // ORVANA_SOAK_LAPS=N plays the card N times over (the viewer wraps to
    // its first recording after the last).
    const char* laps = std::getenv("ORVANA_SOAK_LAPS");
    const size_t total = kRecordings * static_cast<size_t>(laps && std::atoi(laps) > 1 ? std::atoi(laps) : 1);
    size_t nextRecording = 0;  // the next one whose position is awaited
    size_t seenUpTo = 0;       // positions already matched
    const auto started = run.Started();
    // Enough for fifty seconds of video and some slack per recording.
    while (nextRecording < total && MsSince(started) < 240000 * static_cast<long>(total / kRecordings)) {
        if (!player)
            player = screen.WaitForTitle(kPlayerTitle, 0);
        if (player) {
            const Rect p = screen.Geometry(player);
            const Rect at{p.x + kViewerBar.x, p.y + kViewerBar.y, kViewerBar.width, kViewerBar.height};
            const Rect border{p.x + kViewerLetterbox.x, p.y + kViewerLetterbox.y, kViewerLetterbox.width,
                              kViewerLetterbox.height};
            const size_t strays = viewerTints.Strays();
            viewerTints.Sample(screen, at, border, static_cast<long>(nextRecording) - 1);
            if (strays == 0 && viewerTints.Strays() == 1)
                run.Snapshot("stray-frame");
            if (firstFrameMs < 0 && !viewerTints.firsts.empty())
                firstFrameMs = static_cast<long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(viewerTints.firsts.begin()->second - started)
                        .count());
        }
        const long found = run.WaitPosition(firsts[nextRecording % firsts.size()], seenUpTo, 0);
        if (found >= 0) {
            seenUpTo = static_cast<size_t>(found) + 1;
            ++nextRecording;
            if (nextRecording == 3)
                run.Snapshot("third");
            if (nextRecording % 5 == 0) {
                const ProcessFigures figures = ReadProcessFigures(run.Viewer().Pid());
                series.push_back(figures.rssKiB);
                threadSeries.push_back(figures.threads);
            }
            if (nextRecording == 10) {
                SleepMs(300);
                at10 = ReadProcessFigures(run.Viewer().Pid());
                logAt10 = run.Log().size();
            } else if (nextRecording == total) {
                SleepMs(300);
                at50 = ReadProcessFigures(run.Viewer().Pid());
            }
        }
        SleepMs(8);
    }
    ASSERT_EQ(nextRecording, total) << "the viewer stopped advancing";
    // The last recording's position comes before its first picture.
    for (const auto wait = Clock::now(); viewerTints.firsts.size() < total && MsSince(wait) < 3000; SleepMs(8)) {
        const Rect p = screen.Geometry(player);
        viewerTints.Sample(screen, {p.x + kViewerBar.x, p.y + kViewerBar.y, kViewerBar.width, kViewerBar.height},
                           {p.x + kViewerLetterbox.x, p.y + kViewerLetterbox.y, kViewerLetterbox.width,
                            kViewerLetterbox.height},
                           static_cast<long>(total) - 1);
    }
    const long mapReadyMs = run.PageLoadedAt() == Clock::time_point{}
                                ? -1
                                : static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        run.PageLoadedAt() - started)
                                                        .count());
    const std::vector<std::string> logLines = LinesAfter(run.Log(), logAt10);
    const std::vector<long> viewerGaps = viewerTints.Gaps();

    report.Line("soak: " + std::to_string(total) + " recordings of 1 s played one after another, the map following");
    char line[256];
    std::snprintf(line, sizeof line, "  resident memory: %.1f MiB after the 10th, %.1f MiB after the last (%+.1f MiB)",
                  at10.rssKiB / 1024.0, at50.rssKiB / 1024.0, (at50.rssKiB - at10.rssKiB) / 1024.0);
    report.Line(line);
    std::string trend = "  resident memory after every 5th (MiB):";
    for (long kib : series) {
        char one[16];
        std::snprintf(one, sizeof one, " %.1f", kib / 1024.0);
        trend += one;
    }
    report.Line(trend);
    std::snprintf(line, sizeof line, "  open file descriptors: %d and %d; threads: %d and %d", at10.fds, at50.fds,
                  at10.threads, at50.threads);
    report.Line(line);
    std::snprintf(line, sizeof line, "  log lines after the 10th (machine noise left out): %zu", logLines.size());
    report.Line(line);
    for (const std::string& l : logLines)
        report.Line("    " + l);

    // Single readings jump by a few MiB as the video output's buffers come
    // and go: the median of the readings from the 10th to the 25th against
    // the median of the last four. A leak of a few hundred KiB a recording
    // shows; warming caches and the allocator's steps stay under it.
    ASSERT_GE(series.size(), 8u);
    auto median = [](std::vector<long> v) {
        std::sort(v.begin(), v.end());
        return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
    };
    const long early = median({series.begin() + 1, series.begin() + 5});
    const long late = median({series.end() - 4, series.end()});
    std::snprintf(line, sizeof line,
                  "  median of the readings at the 10th-25th: %.1f MiB, of the last four: %.1f MiB (%+.1f MiB)",
                  early / 1024.0, late / 1024.0, (late - early) / 1024.0);
    report.Line(line);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator keeps freed memory in quarantine: the
    // figures are reported, not judged.
    (void)late;
#else
    EXPECT_LT(late - early, 10 * 1024) << "resident memory grew";
#endif
    EXPECT_LE(std::abs(at50.fds - at10.fds), 2) << "open file descriptors";
    // Single readings swing by up to eight as one recording's decoder and
    // output threads go and the next one's come; leaked threads pile up
    // past that swing.
    std::string threadTrend = "  threads after every 5th:";
    for (long n : threadSeries)
        threadTrend += " " + std::to_string(n);
    report.Line(threadTrend);
    // A reading may fall between two recordings, or while one's threads are
    // only partly up (fresh-clone runs read 44 and 52 in the same stretch):
    // the most of each stretch is the reading with every playing thread up.
    // Leaked threads raise it.
    const long threadsEarly = *std::max_element(threadSeries.begin() + 1, threadSeries.begin() + 5);
    const long threadsLate = *std::max_element(threadSeries.end() - 4, threadSeries.end());
    EXPECT_LE(threadsLate - threadsEarly, 3) << "threads: most " << threadsEarly << " then " << threadsLate;
    EXPECT_TRUE(logLines.empty()) << logLines.front();
    EXPECT_TRUE(run.PageErrors().empty());

    screen.Close(player, false);
    int status = -1;
    EXPECT_TRUE(run.Viewer().Wait(10000, &status));
    EXPECT_EQ(status, 0);

    // ---- cvlc on the same files, on the same screen ----
    long cvlcFirstFrameMs = -1;
    std::vector<long> cvlcGaps;
    size_t cvlcStrays = 0;
    {
        std::vector<std::string> argv = {"cvlc", "--no-video-title-show", "--play-and-exit", "--no-osd"};
        // Ten recordings are enough for the gaps.
        argv.insert(argv.end(), card.begin(), card.begin() + 10);
        // VLC refuses to run as root: then it runs as nobody, with a home
        // of its own.
        const std::string cvlcHome = MakeTempDir("orvana-soak-cvlc.");
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody && ::chown(cvlcHome.c_str(), nobody->pw_uid, nobody->pw_gid) == 0)
                argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                           "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
        }
        Process cvlc;
        const std::map<std::string, std::string> env = {
            {"DISPLAY", run.DisplayName()}, {"HOME", cvlcHome}, {"ALSA_CONFIG_PATH", output + "/asound.conf"}};
        const auto t0 = Clock::now();
        if (cvlc.Start(argv, env, output + "/cvlc.log")) {
            TintWatch tints;
            Window w = 0;
            while (cvlc.Running() && MsSince(t0) < 60000) {
                if (!w)
                    w = screen.WaitFor([&](Window c) { return screen.Title(c).find("VLC") != std::string::npos; }, 0);
                if (w) {
                    const Rect r = screen.Geometry(w);
                    tints.Sample(screen, {r.x + kCvlcBar.x, r.y + kCvlcBar.y, kCvlcBar.width, kCvlcBar.height});
                }
                SleepMs(8);
            }
            if (!tints.firsts.empty())
                cvlcFirstFrameMs = static_cast<long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(tints.firsts.begin()->second - t0).count());
            cvlcGaps = tints.Gaps();
            cvlcStrays = tints.Strays();
        }
        RemoveTree(cvlcHome);
    }

    report.Line("speed (this run, the same screen and files):");
    std::snprintf(line, sizeof line, "  start to the first video frame on screen: viewer %ld ms, cvlc %ld ms (ratio %.2f)",
                  firstFrameMs, cvlcFirstFrameMs,
                  cvlcFirstFrameMs > 0 ? static_cast<double>(firstFrameMs) / static_cast<double>(cvlcFirstFrameMs)
                                       : NAN);
    report.Line(line);
    std::snprintf(line, sizeof line, "  start to the map page ready: viewer %ld ms (cvlc has no map)", mapReadyMs);
    report.Line(line);
    report.Line("  end of a recording to the next one's first frame: viewer " + Stats(viewerGaps) + "; cvlc " +
                Stats(cvlcGaps));
    std::snprintf(line, sizeof line, "  recordings whose first picture was seen: viewer %zu of %zu",
                  viewerTints.firsts.size(), total);
    report.Line(line);
    std::snprintf(line, sizeof line,
                  "  other pictures between two first frames (a picture over the letterbox is one drawn "
                  "stretched): viewer %zu in %zu changes, cvlc %zu",
                  viewerTints.Strays(), viewerTints.changes.size(), cvlcStrays);
    report.Line(line);
    EXPECT_EQ(viewerTints.Strays(), 0u) << "pictures were drawn stretched or out of turn: " << viewerTints.seen;
    const double vg = Median(viewerGaps), cg = Median(cvlcGaps);
    if (!std::isnan(vg) && !std::isnan(cg) && cg > 0) {
        std::snprintf(line, sizeof line, "  ratio of the medians: %.2f", vg / cg);
        report.Line(line);
    }
    std::ofstream(std::string(ORVANA_E2E_OUTPUT) + "/../soak-report.txt") << report.text.str();
    EXPECT_GT(firstFrameMs, 0) << "no video frame was seen";
    // A picture shown only a few milliseconds can slip between two looks;
    // most must be seen for the figures to mean anything.
    EXPECT_GE(viewerTints.firsts.size() * 10, total * 9) << "first frames seen: " << viewerTints.seen;
    const char* keep = std::getenv("ORVANA_E2E_KEEP");
    if (!HasFailure() && !(keep && *keep == '1'))
        RemoveTree(output);
    else
        std::printf("logs: %s\n", output.c_str());
}

}  // namespace
