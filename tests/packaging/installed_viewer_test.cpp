// The viewer as a user installs it (a staging folder or an unpacked
// package): started through its bin link on a recording, on a private X
// server, it runs the installed executable, finds its skin beside it and
// plays the recording, the map following its GPS records.

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e/viewer_session.h"

namespace {

using namespace e2e;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? resolved : "";
}

TEST(InstalledViewer, FindsItsSkinAndPlaysThroughTheBinLink)
{
    const std::string viewer = Env("ORVANA_INSTALLED_VIEWER");
    const std::string program = Env("ORVANA_INSTALLED_PROGRAM");
    ASSERT_FALSE(viewer.empty() || program.empty()) << "set ORVANA_INSTALLED_VIEWER and ORVANA_INSTALLED_PROGRAM";
    const std::string recording = ORVANA_FIXTURES_DIR "/drive_moov_last.mp4";
    const std::vector<ExpectedRecord> records = ReadExpectedRecords(ORVANA_FIXTURES_DIR "/drive_moov_last.csv");
    ASSERT_GE(records.size(), 5u);

    const std::string output = MakeTempDir("orvana-installed.");
    ViewerRun run;
    RunOptions options;
    options.viewer = viewer;
    options.arguments = {recording};
    options.outputDir = output;
    // Anywhere but the build: nothing may be found through the working
    // folder.
    options.workDir = "/";
    std::string error;
    ASSERT_TRUE(run.Start(options, &error)) << error;

    const Window player = run.Screen().WaitForTitle("ORVANA Q90     ", 30000);
    ASSERT_NE(player, 0u) << run.Screen().Describe() << run.Log();
    EXPECT_EQ(RealPath("/proc/" + std::to_string(run.Viewer().Pid()) + "/exe"), RealPath(program));

    // A missing skin puts up the toolkit's error box and leaves the window
    // at no size of the skin's.
    const Rect frame = run.Screen().Geometry(player);
    EXPECT_EQ(frame.width, 720);
    EXPECT_EQ(frame.height, 603);

    // Playing: the map page is told the recording's records, in order.
    size_t from = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].status != 'A')
            continue;
        const long at = run.WaitPosition(records[i], from, 25000);
        ASSERT_GE(at, 0) << "record " << i << " never reached the map\n" << run.MapsSummary() << run.Log();
        from = static_cast<size_t>(at);
    }
    // The toolkit's error box about a missing skin file is titled
    // "<program> Error".
    for (Window w : run.Screen().TopLevels()) {
        const std::string title = run.Screen().Title(w);
        EXPECT_FALSE(title.size() >= 5 && title.compare(title.size() - 5, 5, "Error") == 0)
            << "an error box is up:\n" << run.Screen().Describe() << run.Log();
    }
    EXPECT_TRUE(run.Viewer().Running());
    run.Viewer().Kill();
    if (!HasFailure())
        RemoveTree(output);
    else
        std::printf("logs: %s\n", output.c_str());
}

}  // namespace
