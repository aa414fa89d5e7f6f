// The main of every GUI test program. Before anything else it makes asserts
// fail the test and sends log messages to a recording target: under Xvfb a
// modal error box would hang the run until CI gives up.

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "support/gui_test.h"

namespace {

std::mutex g_logMutex;
std::vector<std::string> g_log;

class RecordingLog : public wxLog {
protected:
    // The message as logged, without the time stamp and level prefix.
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_log.push_back(msg.utf8_string());
        if (level <= wxLOG_Warning)
            std::fprintf(stderr, "[log] %s\n", msg.utf8_str().data());
    }
};

void FailingAssertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg)
{
    ADD_FAILURE() << "toolkit assert at " << file << ":" << line << " in " << func << ": " << cond << " " << msg;
}

// A test that stalls is killed by CTest's time-out with nothing said of
// where it stood: past the stall limit one test may take, this prints its
// name and every thread's stack, once, through gdb.
struct StallState {
    std::mutex mutex;
    std::string name;
    std::chrono::steady_clock::time_point started;
    bool running = false;
    int limitSeconds = 60;
};
// Never freed: the watching thread outlives the listeners.
StallState* const g_stall = new StallState;

void WatchForStalls()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::string name;
        {
            std::lock_guard<std::mutex> lock(g_stall->mutex);
            if (!g_stall->running ||
                std::chrono::steady_clock::now() - g_stall->started < std::chrono::seconds(g_stall->limitSeconds))
                continue;
            name = g_stall->name;
            g_stall->running = false;
        }
        std::fprintf(stderr, "\n*** %s has run for %d s: the stacks of its threads\n", name.c_str(),
                     g_stall->limitSeconds);
        const std::string command = "gdb -p " + std::to_string(getpid()) +
                                    " -batch -nx -ex 'thread apply all bt 25' </dev/null 2>&1 | "
                                    "grep -E '^(Thread|#)' | head -n 400 >&2";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "(gdb could not show them)\n");
    }
}

class StallWatch : public ::testing::EmptyTestEventListener {
public:
    StallWatch()
    {
        const char* limit = std::getenv("ORVANA_TEST_STALL_SECONDS");
        if (limit && std::atoi(limit) > 0)
            g_stall->limitSeconds = std::atoi(limit);
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        std::thread(WatchForStalls).detach();
    }
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        std::lock_guard<std::mutex> lock(g_stall->mutex);
        g_stall->name = std::string(test.test_suite_name()) + "." + test.name();
        g_stall->started = std::chrono::steady_clock::now();
        g_stall->running = true;
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> lock(g_stall->mutex);
        g_stall->running = false;
    }
};

class TestApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};

}  // namespace

namespace testsupport {

std::vector<std::string> LoggedMessages()
{
    wxLog::FlushActive();
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_log;
}

void ClearLog()
{
    wxLog::FlushActive();
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.clear();
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            wxEventLoopBase* loop = wxEventLoopBase::GetActive();
            if (loop)
                while (loop->Pending())
                    loop->Dispatch();
            else
                wxTheApp->Yield(true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Pump(std::chrono::milliseconds duration)
{
    PumpUntil([] { return false; }, duration);
}

std::string FixturePath(const std::string& name)
{
    return std::string(ORVANA_FIXTURES_DIR) + "/" + name;
}

}  // namespace testsupport

int main(int argc, char** argv)
{
    wxSetAssertHandler(FailingAssertHandler);
    delete wxLog::SetActiveTarget(new RecordingLog);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StallWatch);

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    // Starting the toolkit replaces the log target with its own, which would
    // put up modal boxes (and deletes ours): install a new one.
    RecordingLog* const log = new RecordingLog;
    delete wxLog::SetActiveTarget(log);
    if (wxLog::GetActiveTarget() != log) {
        std::fprintf(stderr, "the recording log target could not be installed\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
