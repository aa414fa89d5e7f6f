// Start-up to the first video frame on screen, and resident memory while
// playing, of the viewer against `cvlc --play-and-exit` playing the same
// recordings (the fixture tool's 10 s MP4 and transport stream).
//
// Both programs run under a private Xvfb with no window manager. The clock
// starts just before fork() and stops at the first screen grab (XShm of the
// root window, polled every few ms) that shows the testsrc2 colour bars:
// at least five of the six bar hues, each over a good patch of strongly
// saturated pixels. Neither program's empty window has any such colour, so
// the same test serves both. Memory is summed over the process and its
// descendants (a browser engine's processes count), sampled a few seconds
// after the first frame: resident (VmRSS) and proportional (PSS, shared
// pages split among the processes that map them, so a library both map
// counts once). CPU: the tree's user and system time over the next 10 s,
// on a 40 s transport stream (--cpu-recording) that plays on throughout.
// Every run ends with SIGTERM to the process group, then SIGKILL.
//
// A slow memory card: --card-mbps=N serves the recordings from a private
// FUSE mount (the tests' card mirror, card_fs, slow) whose reads share N
// MB/s, mounted anew before every run so that each starts with none of the
// file in the page cache; --drop-caches also drops the whole page cache
// before each run where the system lets us. --map points the viewer's map at
// an in-process fake maps server and times the first position the map gets
// that is not the default one (a recording's first GPS record, so the drive
// must not start at the default position: make_recording.py --ts-bench OUT
// --lat 4807.0 --lon 1134.0).
// --before=PATH adds a second viewer binary (the code before a change),
// measured in the same runs. cvlc opens its window at the video's own size,
// smaller than the viewer's video panel, and with no GPU the drawing's cost
// grows with the pixels drawn: --cvlc-zoom=Z (default 1.6: the fixtures'
// 320x240 at the size the viewer's panel shows them, 512x384) adds cvlc
// drawing at that size as a like-for-like row; 0 leaves it out. The ratios
// stay against plain cvlc.
//
// Usage: bench_startup [--runs=N] [--viewer=PATH] [--before=PATH] [--cvlc=PATH]
//   [--recording=FILE]... [--cpu-recording=FILE]... [--cpu-ms=MS] [--rss-after-ms=MS]
//   [--poll-ms=MS] [--user=NAME] [--cvlc-zoom=Z]
//   [--card-mbps=N] [--drop-caches] [--map] [--map-wait-ms=MS] [--dump=DIR] [--verbose]
// --dump writes each run's last screen before the video and its first video
// frame as PPM (the copies slow the polling: use it to check the detection,
// not for figures). Needs Xvfb and cvlc (Debian: xvfb, vlc-bin).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pwd.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "support/desktop/proc.h"
#include "support/desktop/process.h"
#include "support/desktop/temp_dir.h"
#include "support/desktop/virtual_screen.h"
#include "support/fake_maps/fake_maps_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenW = 1600;
constexpr int kScreenH = 1200;
// Pixels are sampled on a 2x2 grid; a 320x240 bar of testsrc2 gives ~2500
// samples, the viewer's scaled-up picture many more.
constexpr int kSampleStep = 2;
constexpr int kMinSamplesPerHue = 400;
constexpr int kMinHues = 5;
// A grey root shows where the programs' own (dark) windows are before the
// video; grey is not a saturated colour, so the detection ignores it.
constexpr std::uint32_t kRootGrey = 0x606060;

// Process groups to kill from a signal handler; 0 when none.
volatile sig_atomic_t gChildGroup = 0;
volatile sig_atomic_t gXvfbGroup = 0;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void KillAllNow()
{
    if (gChildGroup > 0)
        ::kill(-gChildGroup, SIGKILL);
    if (gXvfbGroup > 0)
        ::kill(-gXvfbGroup, SIGKILL);
}

void OnSignal(int sig)
{
    KillAllNow();
    ::_exit(128 + sig);
}

int OnXIoError(Display*)
{
    std::fprintf(stderr, "bench_startup: lost the X server\n");
    KillAllNow();
    ::_exit(2);
}

int OnXError(Display*, XErrorEvent*)
{
    return 0;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

bool CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in && out;
}

// ---- X screen --------------------------------------------------------------

struct HueCounts {
    int bins[6] = {};
    int saturated = 0;

    int Hues() const
    {
        return static_cast<int>(std::count_if(std::begin(bins), std::end(bins),
                                              [](int n) { return n >= kMinSamplesPerHue; }));
    }
    bool IsVideo() const { return Hues() >= kMinHues; }
};

class Screen {
public:
    bool Open(const std::string& name)
    {
        for (int i = 0; i < 100 && !display_; ++i) {
            display_ = XOpenDisplay(name.c_str());
            if (!display_)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!display_)
            return false;
        XSetIOErrorHandler(OnXIoError);
        XSetErrorHandler(OnXError);
        const int screen = DefaultScreen(display_);
        root_ = RootWindow(display_, screen);
        width_ = DisplayWidth(display_, screen);
        height_ = DisplayHeight(display_, screen);
        XSetWindowBackground(display_, root_, kRootGrey);
        XClearWindow(display_, root_);
        XSync(display_, False);
        if (XShmQueryExtension(display_)) {
            image_ = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen),
                                     ZPixmap, nullptr, &shm_, width_, height_);
            if (image_) {
                shm_.shmid = ::shmget(IPC_PRIVATE, image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
                shm_.shmaddr = image_->data = static_cast<char*>(::shmat(shm_.shmid, nullptr, 0));
                shm_.readOnly = False;
                const bool attached = shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &shm_);
                XSync(display_, False);
                ::shmctl(shm_.shmid, IPC_RMID, nullptr);
                if (!attached) {
                    image_->data = nullptr;
                    XDestroyImage(image_);
                    image_ = nullptr;
                }
            }
        }
        return true;
    }

    ~Screen()
    {
        if (image_ && display_) {
            XShmDetach(display_, &shm_);
            image_->data = nullptr;
            XDestroyImage(image_);
            ::shmdt(shm_.shmaddr);
        }
        if (plain_)
            XDestroyImage(plain_);
        if (display_)
            XCloseDisplay(display_);
    }

    bool UsesShm() const { return image_ != nullptr; }

    // The current screen contents; nullptr when the grab failed.
    XImage* Grab()
    {
        if (image_)
            return XShmGetImage(display_, root_, image_, 0, 0, AllPlanes) ? image_ : nullptr;
        if (plain_)
            XDestroyImage(plain_);
        plain_ = XGetImage(display_, root_, 0, 0, width_, height_, AllPlanes, ZPixmap);
        return plain_;
    }

private:
    Display* display_ = nullptr;
    Window root_ = 0;
    int width_ = 0;
    int height_ = 0;
    XShmSegmentInfo shm_ = {};
    XImage* image_ = nullptr;
    XImage* plain_ = nullptr;
};

int Shift(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Strongly saturated samples binned by hue (red, yellow, green, cyan, blue,
// magenta); grey, black, white and pale pixels do not count.
HueCounts Analyse(const XImage* image)
{
    HueCounts counts;
    if (image->bits_per_pixel != 32)
        return counts;
    const int rs = Shift(image->red_mask), gs = Shift(image->green_mask), bs = Shift(image->blue_mask);
    for (int y = 0; y < image->height; y += kSampleStep) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < image->width; x += kSampleStep) {
            const std::uint32_t p = row[x];
            const int r = (p >> rs) & 0xff, g = (p >> gs) & 0xff, b = (p >> bs) & 0xff;
            const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
            if (mx < 150 || mx - mn < 110)
                continue;
            const int c = mx - mn;
            int hue;  // degrees
            if (mx == r)
                hue = (60 * (g - b) / c + 360) % 360;
            else if (mx == g)
                hue = 60 * (b - r) / c + 120;
            else
                hue = 60 * (r - g) / c + 240;
            ++counts.bins[((hue + 30) / 60) % 6];
            ++counts.saturated;
        }
    }
    return counts;
}

bool HasContent(const XImage* image)
{
    for (int y = 0; y < image->height; y += 4) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < image->width; x += 4)
            if ((row[x] & 0xffffff) != kRootGrey)
                return true;
    }
    return false;
}

struct Snapshot {
    std::vector<std::uint8_t> rgb;
    double atMs = -1;
};

void Keep(const XImage* image, double atMs, Snapshot* snapshot)
{
    const int rs = Shift(image->red_mask), gs = Shift(image->green_mask), bs = Shift(image->blue_mask);
    snapshot->rgb.resize(static_cast<std::size_t>(image->width) * image->height * 3);
    auto* out = snapshot->rgb.data();
    for (int y = 0; y < image->height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < image->width; ++x) {
            *out++ = (row[x] >> rs) & 0xff;
            *out++ = (row[x] >> gs) & 0xff;
            *out++ = (row[x] >> bs) & 0xff;
        }
    }
    snapshot->atMs = atMs;
}

void WritePpm(const std::string& path, const Snapshot& snapshot)
{
    if (snapshot.rgb.empty())
        return;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kScreenW << " " << kScreenH << "\n255\n";
    out.write(reinterpret_cast<const char*>(snapshot.rgb.data()), static_cast<std::streamsize>(snapshot.rgb.size()));
}

// ---- processes -------------------------------------------------------------

using desktop::RunAs;

// Summed over a process and its descendants (a browser engine's own
// processes count).
struct TreeFigures {
    long rssKiB = 0;
    long pssKiB = 0;
    long cpuMs = 0;
    int processes = 0;
};

TreeFigures ReadTree(pid_t root)
{
    TreeFigures sum;
    const auto tree = desktop::Tree(root);
    for (pid_t pid : tree) {
        const desktop::ProcessFigures f = desktop::ReadProcessFigures(pid);
        sum.rssKiB += std::max(0L, f.rssKiB);
        sum.pssKiB += std::max(0L, f.pssKiB);
        sum.cpuMs += std::max(0L, f.cpuMs);
    }
    sum.processes = static_cast<int>(tree.size());
    return sum;
}

// SIGTERM to the group and every descendant, SIGKILL to whatever is left.
void Stop(desktop::Process& process)
{
    const pid_t pid = process.Pid();
    auto tree = desktop::Tree(pid);
    if (!process.Kill(tree))
        std::fprintf(stderr, "bench_startup: process %d did not end\n", static_cast<int>(pid));
    // Descendants that outlived the main process were reparented to us (we
    // are a subreaper): kill and reap them too.
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    for (;;) {
        for (pid_t p : tree)
            if (p != pid)
                ::kill(p, SIGKILL);
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        tree.erase(std::remove_if(tree.begin(), tree.end(),
                                  [](pid_t p) { return ::kill(p, 0) != 0 && errno == ESRCH; }),
                   tree.end());
        if (tree.empty() || tree == std::vector<pid_t>{pid} || Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    gChildGroup = 0;
}

// ---- one measurement -------------------------------------------------------

struct Program {
    std::string name;
    std::vector<std::string> argvPrefix;
    std::string home;
    bool viewer = false;  // has a map to time
};

struct Sample {
    bool ok = false;
    double startupMs = 0;
    double rssMiB = 0;
    double pssMiB = 0;
    double cpuS = -1;  // the tree's CPU over the measured stretch; -1 when not measured
    int processes = 0;
    double mapMs = -1;  // first GPS position on the map; -1 when none came
    double pageMs = -1;  // the map page loaded; -1 when it did not
};

struct Options {
    int runs = 7;
    int pollMs = 4;
    int rssAfterMs = 3000;
    int timeoutMs = 20000;
    int mapWaitMs = 30000;
    // The tree's CPU time over this long of playing, from the memory sample
    // on, for the recordings in `cpuOn` (long enough to play on throughout).
    int cpuMs = 10000;
    std::set<std::string> cpuOn;
    std::string dumpDir;
    bool verbose = false;
    bool dropCaches = false;
};

// The recordings' folder as a slow memory card: a FUSE mirror of `source`
// at `mount` whose reads share `mbps` MB/s.
class SlowCard {
public:
    SlowCard(std::string fs, std::string source, std::string mount, double mbps)
        : fs_(std::move(fs)), source_(std::move(source)), mount_(std::move(mount)), mbps_(mbps)
    {
    }
    ~SlowCard() { Unmount(); }

    // Unmounts and mounts again: the kernel forgets the file's pages with
    // the old mount, so the next reader starts cold.
    bool Remount()
    {
        Unmount();
        // Without -f the file system goes into the background once mounted.
        const std::string command = "'" + fs_ + "' --rate=" + std::to_string(mbps_) + " '" + source_ + "' '" +
                                    mount_ + "' -o allow_other,ro";
        mounted_ = std::system(command.c_str()) == 0;
        return mounted_;
    }
    void Unmount()
    {
        if (mounted_)
            std::system(("fusermount3 -u '" + mount_ + "'").c_str());
        mounted_ = false;
    }

private:
    std::string fs_, source_, mount_;
    double mbps_;
    bool mounted_ = false;
};

// Drops the page cache; false where the system does not let us.
bool DropCaches()
{
    ::sync();
    std::ofstream out("/proc/sys/vm/drop_caches");
    out << "3\n";
    out.flush();
    return static_cast<bool>(out);
}

// move_pos of DEFAULT_LATITUDE/LONGITUDE in degrees. A recording timed with
// --map must start its drive elsewhere (make_recording.py --lat/--lon).
bool IsDefaultPosition(const std::string& body)
{
    return body.find("10.775000") != std::string::npos && body.find("106.693333") != std::string::npos;
}

class Bench {
public:
    Bench(Screen* screen, std::string display, RunAs as, std::string tempDir, Options options)
        : screen_(screen), display_(std::move(display)), as_(as), tempDir_(std::move(tempDir)),
          options_(std::move(options))
    {
    }

    void UseCard(SlowCard* card) { card_ = card; }
    void UseMaps(testsupport::FakeMapsServer* maps)
    {
        maps_ = maps;
        maps_->SetReportHandler([this](const testsupport::FakeMapsReport& report) {
            std::lock_guard<std::mutex> lock(mapMutex_);
            if (report.kind == "page" && report.tag == "move_pos" && !IsDefaultPosition(report.body) &&
                firstMap_ == Clock::time_point{})
                firstMap_ = Clock::now();
            if (report.kind == "loaded" && pageLoaded_ == Clock::time_point{})
                pageLoaded_ = Clock::now();
        });
    }

    Sample Run(const Program& program, const std::string& recording, const std::string& label)
    {
        Sample sample;
        if (!WaitForEmptyScreen())
            std::fprintf(stderr, "bench_startup: the screen still shows video before %s\n", label.c_str());
        std::vector<std::string> argv = program.argvPrefix;
        argv.push_back(recording);
        desktop::Launch launch{{{"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"DISPLAY", display_},
                                {"HOME", program.home}, {"XDG_RUNTIME_DIR", program.home + "/run"},
                                {"LANG", "C.UTF-8"}},
                               true, tempDir_ + "/" + program.name + ".log", {}, -1, as_};
        const bool timeMap = maps_ && program.viewer;
        if (timeMap) {
            launch.env["ORVANA_MAPS_SERVER"] = maps_->Origin();
            launch.env["ORVANA_MAPS_KEY"] = "bench";
        }
        if (options_.dropCaches && !DropCaches())
            std::fprintf(stderr, "bench_startup: cannot drop the page cache\n");
        if (card_ && !card_->Remount()) {
            std::fprintf(stderr, "bench_startup: cannot mount the slow card\n");
            return sample;
        }
        {
            std::lock_guard<std::mutex> lock(mapMutex_);
            firstMap_ = Clock::time_point{};
            pageLoaded_ = Clock::time_point{};
        }
        Snapshot before, first;
        const auto t0 = Clock::now();
        desktop::Process process;
        if (!process.Start(argv, launch)) {
            std::fprintf(stderr, "bench_startup: cannot start %s\n", argv[0].c_str());
            return sample;
        }
        gChildGroup = process.Pid();
        const auto deadline = t0 + std::chrono::milliseconds(options_.timeoutMs);
        Clock::time_point shown{};
        HueCounts lastEmpty;
        while (Clock::now() < deadline) {
            const auto at = Clock::now();
            const XImage* image = screen_->Grab();
            if (image) {
                const HueCounts counts = Analyse(image);
                if (counts.IsVideo()) {
                    shown = at;
                    if (!options_.dumpDir.empty())
                        Keep(image, Ms(at - t0), &first);
                    break;
                }
                lastEmpty = counts;
                if (!options_.dumpDir.empty() && HasContent(image))
                    Keep(image, Ms(at - t0), &before);
            }
            if (!process.Running()) {
                std::fprintf(stderr, "bench_startup: %s ended before showing video (see %s/%s.log)\n",
                             label.c_str(), tempDir_.c_str(), program.name.c_str());
                gChildGroup = 0;
                return sample;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(options_.pollMs));
        }
        if (shown == Clock::time_point{}) {
            std::fprintf(stderr, "bench_startup: %s showed no video within %d ms (last: %d saturated samples, %d hues)\n",
                         label.c_str(), options_.timeoutMs, lastEmpty.saturated, lastEmpty.Hues());
            Stop(process);
            if (!options_.dumpDir.empty())
                WritePpm(options_.dumpDir + "/" + label + "-timeout.ppm", before);
            return sample;
        }
        sample.startupMs = Ms(shown - t0);
        if (timeMap) {
            const auto mapDeadline = t0 + std::chrono::milliseconds(options_.mapWaitMs);
            for (;;) {
                Clock::time_point at, page;
                {
                    std::lock_guard<std::mutex> lock(mapMutex_);
                    at = firstMap_;
                    page = pageLoaded_;
                }
                if (page != Clock::time_point{})
                    sample.pageMs = Ms(page - t0);
                if (at != Clock::time_point{}) {
                    sample.mapMs = Ms(at - t0);
                    break;
                }
                if (Clock::now() >= mapDeadline)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        std::this_thread::sleep_until(shown + std::chrono::milliseconds(options_.rssAfterMs));
        if (!process.Running()) {
            std::fprintf(stderr, "bench_startup: %s ended before its memory was sampled\n", label.c_str());
            gChildGroup = 0;
            return sample;
        }
        const TreeFigures figures = ReadTree(process.Pid());
        sample.rssMiB = figures.rssKiB / 1024.0;
        sample.pssMiB = figures.pssKiB / 1024.0;
        sample.processes = figures.processes;
        if (options_.cpuMs > 0 && options_.cpuOn.count(recording)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(options_.cpuMs));
            if (process.Running())
                sample.cpuS = (ReadTree(process.Pid()).cpuMs - figures.cpuMs) / 1000.0;
            else
                std::fprintf(stderr, "bench_startup: %s ended before its CPU time was measured\n", label.c_str());
        }
        Stop(process);
        sample.ok = true;
        if (options_.verbose)
            std::fprintf(stderr,
                         "  %-32s %8.1f ms %8.1f MiB (PSS %.1f) CPU %.2f s map %8.1f ms page %8.1f ms (%d processes; before: %d saturated samples, %d hues)\n",
                         label.c_str(), sample.startupMs, sample.rssMiB, sample.pssMiB, sample.cpuS, sample.mapMs, sample.pageMs, sample.processes,
                         lastEmpty.saturated, lastEmpty.Hues());
        if (!options_.dumpDir.empty()) {
            WritePpm(options_.dumpDir + "/" + label + "-before.ppm", before);
            WritePpm(options_.dumpDir + "/" + label + "-first.ppm", first);
        }
        return sample;
    }

private:
    // The previous program's window must be gone before the next clock starts.
    bool WaitForEmptyScreen()
    {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < deadline) {
            const XImage* image = screen_->Grab();
            if (image && Analyse(image).saturated == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    Screen* screen_;
    std::string display_;
    RunAs as_;
    std::string tempDir_;
    Options options_;
    SlowCard* card_ = nullptr;
    testsupport::FakeMapsServer* maps_ = nullptr;
    std::mutex mapMutex_;
    Clock::time_point firstMap_{};
    Clock::time_point pageLoaded_{};
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool MakeRecordings(const std::string& dir)
{
    const std::string command = "python3 '" ORVANA_SOURCE_DIR "/tools/make_recording.py' --fixture-set '" + dir +
                                "' >&2";
    return std::system(command.c_str()) == 0;
}

int Main(int argc, char** argv)
{
    Options options;
    std::string viewer = ORVANA_BENCH_BIN_DIR "/orvana";
    std::string before;
    double cardMBps = 0;
    bool map = false;
    std::string cvlc = "cvlc";
    std::string cvlcZoom = "1.6";
    std::string user = "nobody";
    std::vector<std::string> recordings;
    std::vector<std::string> cpuRecordings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* prefix) {
            return arg.rfind(prefix, 0) == 0 ? arg.substr(std::strlen(prefix)) : std::string();
        };
        if (!value("--runs=").empty())
            options.runs = std::max(1, std::atoi(value("--runs=").c_str()));
        else if (!value("--poll-ms=").empty())
            options.pollMs = std::max(0, std::atoi(value("--poll-ms=").c_str()));
        else if (!value("--rss-after-ms=").empty())
            options.rssAfterMs = std::max(0, std::atoi(value("--rss-after-ms=").c_str()));
        else if (!value("--viewer=").empty())
            viewer = value("--viewer=");
        else if (!value("--before=").empty())
            before = value("--before=");
        else if (!value("--card-mbps=").empty())
            cardMBps = std::atof(value("--card-mbps=").c_str());
        else if (arg == "--drop-caches")
            options.dropCaches = true;
        else if (arg == "--map")
            map = true;
        else if (!value("--map-wait-ms=").empty())
            options.mapWaitMs = std::max(0, std::atoi(value("--map-wait-ms=").c_str()));
        else if (!value("--cvlc=").empty())
            cvlc = value("--cvlc=");
        else if (!value("--user=").empty())
            user = value("--user=");
        else if (!value("--recording=").empty())
            recordings.push_back(value("--recording="));
        else if (!value("--cpu-recording=").empty())
            cpuRecordings.push_back(value("--cpu-recording="));
        else if (!value("--cvlc-zoom=").empty())
            cvlcZoom = value("--cvlc-zoom=");
        else if (!value("--cpu-ms=").empty())
            options.cpuMs = std::max(0, std::atoi(value("--cpu-ms=").c_str()));
        else if (!value("--dump=").empty())
            options.dumpDir = value("--dump=");
        else if (arg == "--verbose")
            options.verbose = true;
        else {
            std::fprintf(stderr,
                         "usage: bench_startup [--runs=N] [--viewer=PATH] [--before=PATH] [--cvlc=PATH]\n"
                         "  [--recording=FILE]... [--cpu-recording=FILE]... [--cpu-ms=MS] [--rss-after-ms=MS]\n"
                         "  [--poll-ms=MS] [--user=NAME] [--cvlc-zoom=Z]\n"
                         "  [--card-mbps=N] [--drop-caches] [--map] [--map-wait-ms=MS] [--dump=DIR] [--verbose]\n");
            return 2;
        }
    }
    if (recordings.empty() && cpuRecordings.empty()) {
        const std::string dir = ORVANA_BENCH_DATA_DIR "/fixtures";
        const std::vector<std::string> wanted = {dir + "/drive_moov_last.mp4", dir + "/drive.ts",
                                                 dir + "/drive_40s.ts"};
        if (!std::all_of(wanted.begin(), wanted.end(), Exists) && !MakeRecordings(dir)) {
            std::fprintf(stderr, "bench_startup: the fixture tool failed\n");
            return 1;
        }
        recordings = {wanted[0], wanted[1]};
        // 40 s: both players still play at the end of the CPU stretch.
        cpuRecordings = {wanted[2]};
    }
    const std::size_t timedOnly = recordings.size();
    recordings.insert(recordings.end(), cpuRecordings.begin(), cpuRecordings.end());
    cvlc = desktop::FindInPath(cvlc);
    if (cvlc.empty() || ::access(viewer.c_str(), X_OK) != 0 || (!before.empty() && ::access(before.c_str(), X_OK) != 0)) {
        std::fprintf(stderr, "bench_startup: need %s and cvlc (Debian package vlc-bin)\n", viewer.c_str());
        return 1;
    }

    // VLC's player refuses to run as root, so as root both programs run as an
    // unprivileged user, the same for both.
    RunAs as;
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam(user.c_str());
        if (!pw) {
            std::fprintf(stderr, "bench_startup: no user %s to run the players as\n", user.c_str());
            return 1;
        }
        as = RunAs{true, pw->pw_uid, pw->pw_gid};
    }

    char tempTemplate[] = "/tmp/orvana-bench-startup-XXXXXX";
    if (!::mkdtemp(tempTemplate))
        return 1;
    const std::string tempDir = tempTemplate;
    ::chmod(tempDir.c_str(), 0755);

    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    // Private copies, readable by the user the players run as; one home
    // per program, kept over its runs like a user's own.
    // On a slow card the programs read the copies through the card's mount.
    const std::string copyDir = cardMBps > 0 ? tempDir + "/card-source" : tempDir;
    const std::string playDir = cardMBps > 0 ? tempDir + "/card" : tempDir;
    if (cardMBps > 0) {
        ::mkdir(copyDir.c_str(), 0755);
        ::mkdir(playDir.c_str(), 0755);
    }
    std::vector<std::string> copies;
    for (const auto& r : recordings) {
        const std::string copy = copyDir + "/" + BaseName(r);
        if (!CopyFile(r, copy)) {
            std::fprintf(stderr, "bench_startup: cannot read %s\n", r.c_str());
            return 1;
        }
        ::chmod(copy.c_str(), 0644);
        copies.push_back(playDir + "/" + BaseName(r));
        if (copies.size() > timedOnly)
            options.cpuOn.insert(copies.back());
    }
    std::unique_ptr<SlowCard> card;
    if (cardMBps > 0) {
        card.reset(new SlowCard(ORVANA_CARD_FS, copyDir, playDir, cardMBps));
        if (std::string(ORVANA_CARD_FS).empty() || !card->Remount()) {
            std::fprintf(stderr, "bench_startup: cannot mount the card mirror %s (needs libfuse3-dev to build, "
                                 "/dev/fuse and fuse3)\n",
                         ORVANA_CARD_FS);
            return 1;
        }
    }
    testsupport::FakeMapsServer maps;
    if (map && !maps.Start()) {
        std::fprintf(stderr, "bench_startup: cannot start the fake maps server\n");
        return 1;
    }
    // The viewer comes first and cvlc last; the ratios are against cvlc.
    std::vector<Program> programs = {{"viewer", {viewer}, tempDir + "/home-viewer", true}};
    if (!before.empty())
        programs.push_back({"before", {before}, tempDir + "/home-before", true});
    const std::vector<std::string> cvlcArgs = {cvlc, "--play-and-exit", "--no-video-title-show", "--intf", "dummy"};
    if (std::atof(cvlcZoom.c_str()) > 0) {
        std::vector<std::string> zoomed = cvlcArgs;
        zoomed.push_back("--zoom=" + cvlcZoom);
        programs.push_back({"cvlc@" + cvlcZoom, zoomed, tempDir + "/home-cvlc-zoom"});
    }
    programs.push_back({"cvlc", cvlcArgs, tempDir + "/home-cvlc"});
    const std::size_t np = programs.size();
    for (const auto& p : programs) {
        for (const std::string& dir : {p.home, p.home + "/run"}) {
            ::mkdir(dir.c_str(), 0700);
            if (as.drop && ::chown(dir.c_str(), as.uid, as.gid) != 0)
                std::perror("chown");
        }
    }

    int status = 0;
    desktop::VirtualScreen xvfb;
    if (!xvfb.Start(kScreenW, kScreenH, tempDir + "/xvfb.log")) {
        std::fprintf(stderr, "bench_startup: Xvfb did not start (see %s/xvfb.log)\n", tempDir.c_str());
        return 1;
    }
    gXvfbGroup = xvfb.Pid();
    const std::string display = xvfb.Name();
    {
        Screen screen;
        if (!screen.Open(display)) {
            std::fprintf(stderr, "bench_startup: cannot open display %s\n", display.c_str());
            status = 1;
        } else {
            // The grab and its analysis bound the time resolution.
            std::vector<double> grabMs;
            for (int i = 0; i < 21; ++i) {
                const auto t = Clock::now();
                if (const XImage* image = screen.Grab())
                    Analyse(image);
                grabMs.push_back(Ms(Clock::now() - t));
            }
            std::printf("Xvfb %s %dx%d, screen polled every %d ms + %.1f ms per grab (%s), memory sampled %d ms "
                        "after the first frame, %d runs each%s\n",
                        display.c_str(), kScreenW, kScreenH, options.pollMs, Median(grabMs),
                        screen.UsesShm() ? "XShm" : "XGetImage", options.rssAfterMs, options.runs,
                        as.drop ? (", all run as " + user).c_str() : "");
            if (card)
                std::printf("recordings on a FUSE card limited to %.0f MB/s, mounted anew before each run%s\n",
                            cardMBps, options.dropCaches ? ", page cache dropped before each run" : "");
            std::fflush(stdout);
            Bench bench(&screen, display, as, tempDir, options);
            if (card)
                bench.UseCard(card.get());
            if (map)
                bench.UseMaps(&maps);
            struct Row {
                std::string name;
                std::vector<std::vector<double>> up, rss, pss, cpu, map, page;
            };
            std::vector<Row> rows;
            for (std::size_t r = 0; r < copies.size(); ++r) {
                Row row;
                row.name = BaseName(copies[r]);
                row.up.resize(np);
                row.rss.resize(np);
                row.pss.resize(np);
                row.cpu.resize(np);
                row.map.resize(np);
                row.page.resize(np);
                // One discarded run each warms the page cache and the homes; a
                // program that fails it is not timed on this recording.
                std::vector<bool> works(np);
                for (std::size_t which = 0; which < np; ++which) {
                    const Program& p = programs[which];
                    works[which] = bench.Run(p, copies[r], p.name + "-warmup-" + row.name).ok;
                }
                for (int run = 0; run < options.runs; ++run) {
                    // Rotate the order so that none always follows another.
                    for (std::size_t k = 0; k < np; ++k) {
                        const std::size_t which = (k + static_cast<std::size_t>(run)) % np;
                        const Program& p = programs[which];
                        if (!works[which])
                            continue;
                        const Sample s = bench.Run(p, copies[r], p.name + "-" + std::to_string(run) + "-" + row.name);
                        if (s.ok) {
                            row.up[which].push_back(s.startupMs);
                            row.rss[which].push_back(s.rssMiB);
                            row.pss[which].push_back(s.pssMiB);
                            if (s.cpuS >= 0)
                                row.cpu[which].push_back(s.cpuS);
                            if (s.mapMs >= 0)
                                row.map[which].push_back(s.mapMs);
                            if (s.pageMs >= 0)
                                row.page[which].push_back(s.pageMs);
                        }
                    }
                }
                rows.push_back(row);
            }
            auto cell = [](const std::vector<double>& v, const char* format) {
                char text[32];
                std::snprintf(text, sizeof text, format, Median(v));
                return v.empty() ? std::string("-") : std::string(text);
            };
            auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
                char text[32];
                std::snprintf(text, sizeof text, "%.2f", Median(a) / Median(b));
                return a.empty() || b.empty() ? std::string("-") : std::string(text);
            };
            std::printf("\n%-22s %-8s %11s %6s %9s %6s %9s %6s %7s %6s %9s %8s %5s\n", "recording", "program",
                        "first frame", "/cvlc", "RSS", "/cvlc", "PSS", "/cvlc", "CPU", "/cvlc", "map pos.", "map page",
                        "runs");
            std::printf("%-22s %-8s %11s %6s %9s %6s %9s %6s %7s %6s %9s %8s %5s\n", "", "", "(ms)", "", "(MiB)", "",
                        "(MiB)", "", "(s)", "", "(ms)", "(ms)", "");
            const std::size_t base = np - 1;  // cvlc
            for (const auto& row : rows) {
                for (std::size_t which = 0; which < np; ++which) {
                    if (row.up[which].empty())
                        status = 1;
                    const bool mapped = programs[which].viewer && map;
                    std::printf("%-22s %-8s %11s %6s %9s %6s %9s %6s %7s %6s %9s %8s %5zu\n", row.name.c_str(),
                                programs[which].name.c_str(), cell(row.up[which], "%.0f").c_str(),
                                ratio(row.up[which], row.up[base]).c_str(), cell(row.rss[which], "%.1f").c_str(),
                                ratio(row.rss[which], row.rss[base]).c_str(), cell(row.pss[which], "%.1f").c_str(),
                                ratio(row.pss[which], row.pss[base]).c_str(), cell(row.cpu[which], "%.2f").c_str(),
                                ratio(row.cpu[which], row.cpu[base]).c_str(),
                                mapped ? cell(row.map[which], "%.0f").c_str() : "-",
                                mapped ? cell(row.page[which], "%.0f").c_str() : "-", row.up[which].size());
                }
            }
            std::printf("(medians, from the start of the program; RSS and PSS: resident and proportional memory\n"
                        " summed over the program's processes %d ms after the first frame; CPU: theirs over the next\n"
                        " %d ms, on the recordings long enough; map pos.: the first GPS position the map page is\n"
                        " told, map page: the page and the maps script loaded)\n",
                        options.rssAfterMs, options.cpuMs);
        }
    }
    xvfb.Stop();
    gXvfbGroup = 0;
    card.reset();
    if (options.dumpDir.empty() && status == 0)
        desktop::RemoveTree(tempDir);
    else
        std::printf("program logs kept in %s\n", tempDir.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    return Main(argc, argv);
}
