// The service's three threads: the reader answers from the regions and the
// store at once (so that a burst of stored tiles never waits behind the
// network), the network thread fetches with libcurl, at most `connections`
// at a time, and the writer stores what was fetched and keeps the store.

#include "tiles/tile_service.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "tiles/tile_regions.h"
#include "tiles/tile_store.h"

namespace tiles {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kConnectTimeoutMs = 3000;
constexpr long kTotalTimeoutMs = 8000;
// 1,048,576 bytes; a body of exactly this size still passes.
constexpr std::size_t kMaxTileBytes = 1 << 20;
// After a failure only the regions and the store answer for this long.
constexpr auto kBackOff = std::chrono::seconds(3);
// A tile whose server gave no lifetime is fetched again after a week.
constexpr std::int64_t kDefaultLifetimeS = 7 * 24 * 3600;
constexpr auto kFlushEvery = std::chrono::seconds(2);
constexpr auto kMaintainEvery = std::chrono::seconds(30);

// Wall-clock seconds, because expiry times are compared with server dates and are handed to the
// store. Back-off and the writer's intervals use the steady Clock instead, which a clock change
// does not move.
std::int64_t Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Missing means there was an answer but no usable tile, and the network stays open. Failed covers
// server errors and broken transfers, and also requests that were never sent.
enum class Outcome { Found, Missing, Failed };

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The search goes on behind the inserted text, so a replacement that contains `what` is not
// expanded again. `what` must not be empty, since an empty text is found at every position.
std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Fills the template's placeholders. With z=3, x=4, y=2 the text "{s}/{z}/{x}/{y}{r}.png" becomes
// "a/3/4/2.png", as (4 + 2) % 3 is 0. A tile thus keeps the same subdomain each time. The key must
// be valid: a negative sum would index outside the array.
std::string TileUrl(const std::string& server, const TileKey& key)
{
    static const char* const kSubdomains[] = {"a", "b", "c"};
    std::string url = Replace(server, "{z}", std::to_string(key.z));
    url = Replace(url, "{x}", std::to_string(key.x));
    url = Replace(url, "{y}", std::to_string(key.y));
    url = Replace(url, "{s}", kSubdomains[(key.x + key.y) % 3]);
    return Replace(url, "{r}", "");
}

// What libcurl's callbacks collect for one request. The easy handle holds raw pointers to it, so
// it must stay at its address until the handle is cleaned up.
struct Transfer {
    TileKey key;
    std::string body;
    // -1 means that no max-age was sent, which keeps it apart from max-age=0, a tile that expires
    // at once.
    long maxAge = -1;
    std::int64_t expiresHeader = 0;
    bool tooBig = false;
    char error[CURL_ERROR_SIZE] = {};
};

// Any return value other than the number of bytes offered makes libcurl end the transfer with a
// write error; tooBig lets Finish tell that apart from a network failure.
size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > kMaxTileBytes) {
        t->tooBig = true;
        return 0;  // ends the transfer
    }
    t->body.append(data, n);
    return n;
}

// libcurl calls this once for each header line, without a terminating null. The names are matched
// on a lower-case copy because header names ignore case.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const std::string line = Lower(std::string(data, n));
    if (line.rfind("cache-control:", 0) == 0) {
        const std::size_t at = line.find("max-age=");
        if (at != std::string::npos) {
            // 8 is the length of "max-age=": "max-age=60, public" gives 60, as strtol stops at the
            // comma.
            const long age = std::strtol(line.c_str() + at + 8, nullptr, 10);
            if (age >= 0)
                t->maxAge = age;
        }
    } else if (line.rfind("expires:", 0) == 0) {
        // Taken from the original bytes behind the 8 characters of "expires:", and copied to gain
        // the terminating null curl_getdate needs. A date it cannot read leaves expiresHeader at
        // 0.
        std::string value(data + 8, n - 8);
        const time_t when = curl_getdate(value.c_str(), nullptr);
        if (when > 0)
            t->expiresHeader = when;
    }
    return n;
}

// The global state belongs to the whole process, so several services share one initialization.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Joins the three threads through queues under mutex_. Request fills reads_; the reader turns a
// miss into an entry in fetches_ and fetchQueue_; the network thread moves that into transfers_;
// Finish hands a found tile to the waiters and, when there is a store, to writes_ for the writer.
// Answers run on the reader or the network thread, or in Request's caller once stopping, always
// with mutex_ free, and they hold that thread up until they return.
class Service final : public TileService {
public:
    explicit Service(const ServiceSettings& settings);
    ~Service() override;

    void Request(const TileKey& key, Answer answer) override;
    bool Keep(const std::vector<TileKey>& keys, const std::function<bool(int done, int total)>& progress,
              std::string* error) override;
    std::int64_t StoreBytes() const override { return store_ ? store_->DataBytes() : 0; }

private:
    using Waiter = std::function<void(Outcome, const Tile&)>;
    // One download for a key and everyone who waits for it. The entry stays in fetches_ from
    // queueing to the end, so further requests join it instead of downloading twice.
    struct Fetch {
        std::vector<Waiter> waiters;
        bool started = false;
    };

    void ReadLoop();
    void NetworkLoop();
    void WriteLoop();
    // Regions, then fetched tiles not yet stored, then the store.
    bool Lookup(const TileKey& key, Tile* tile);
    // Under mutex_: whether the server may be asked now.
    bool NetworkOpen() const { return !settings_.tileServer.empty() && Clock::now() >= backOffUntil_; }
    // Under mutex_: joins or starts a fetch; false when the network is not
    // open (the waiter is not kept then).
    bool Enqueue(const TileKey& key, Waiter waiter);
    // Refused fetches come back in `failed` instead of being answered inside, because mutex_ is
    // held there.
    void StartTransfers(std::vector<std::pair<std::vector<Waiter>, Outcome>>* failed);
    void Finish(CURL* easy, CURLcode code);

    ServiceSettings settings_;
    std::unique_ptr<TileRegions> regions_;
    std::unique_ptr<TileStore> store_;

    std::mutex mutex_;
    bool stopping_ = false;
    std::condition_variable readerWake_;
    std::deque<std::pair<TileKey, Answer>> reads_;
    std::map<TileKey, Fetch> fetches_;
    std::deque<TileKey> fetchQueue_;
    Clock::time_point backOffUntil_{};
    // Fetched tiles on their way to the store, kept so that Lookup can find them before the writer
    // has got to them.
    std::map<TileKey, Tile> unstored_;
    std::condition_variable writerWake_;
    std::deque<std::pair<TileKey, Tile>> writes_;
    // Set once the network thread has been joined, so no write can follow it.
    bool networkDone_ = false;

    CURLM* multi_ = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers_;  // network thread only

    std::thread reader_, network_, writer_;
};

Service::Service(const ServiceSettings& settings) : settings_(settings)
{
    // With 0 connections StartTransfers would never start anything.
    settings_.connections = std::clamp(settings_.connections, 1, 8);
    regions_ = std::make_unique<TileRegions>(settings_.regions);
    if (!settings_.storePath.empty() && settings_.storeLimitBytes > 0)
        store_ = TileStore::Open(settings_.storePath, settings_.storeLimitBytes);
    if (!settings_.tileServer.empty()) {
        InitCurlOnce();
        multi_ = curl_multi_init();
        // An empty server keeps NetworkOpen false, so Enqueue never reaches curl_multi_wakeup with
        // a null handle.
        if (!multi_)
            settings_.tileServer.clear();
    }
    // The threads start last: they read settings_, regions_, store_ and multi_ without a lock,
    // which holds only because these no longer change until the threads are joined.
    reader_ = std::thread([this] { ReadLoop(); });
    network_ = std::thread([this] { NetworkLoop(); });
    writer_ = std::thread([this] { WriteLoop(); });
}

// The order matters: the reader and the network thread end first, as they feed the writer; then
// networkDone_ lets the writer finish its last batch; only then may multi_ and the store go.
Service::~Service()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    readerWake_.notify_all();
    if (multi_)
        curl_multi_wakeup(multi_);
    reader_.join();
    network_.join();
    {
        // The writer stores what was fetched before it ends.
        std::lock_guard<std::mutex> lock(mutex_);
        networkDone_ = true;
    }
    writerWake_.notify_all();
    writer_.join();
    if (multi_)
        curl_multi_cleanup(multi_);
    store_.reset();
}

// Only queues the request, so the answer normally comes later on another thread. Once stopping, it
// is answered with false right here, after the lock is released.
void Service::Request(const TileKey& key, Answer answer)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) {
            reads_.emplace_back(key, std::move(answer));
            readerWake_.notify_one();
            return;
        }
    }
    answer(false, Tile{});
}

// unstored_ must be asked before the store. The writer puts a tile into the store and then erases
// it from unstored_; in the opposite order a tile could move between the two checks and be missed
// by both. Call without mutex_, which is taken here.
bool Service::Lookup(const TileKey& key, Tile* tile)
{
    if (regions_->Get(key, tile))
        return true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = unstored_.find(key);
        if (found != unstored_.end()) {
            *tile = found->second;
            return true;
        }
    }
    return store_ && store_->Get(key, tile);
}

// A fetch already under way is joined even during back-off; only a new one needs the network open.
// A null waiter asks for a refresh that nobody waits for.
bool Service::Enqueue(const TileKey& key, Waiter waiter)
{
    auto found = fetches_.find(key);
    if (found != fetches_.end()) {
        if (waiter)
            found->second.waiters.push_back(std::move(waiter));
        return true;
    }
    if (!NetworkOpen())
        return false;
    Fetch& fetch = fetches_[key];
    if (waiter)
        fetch.waiters.push_back(std::move(waiter));
    fetchQueue_.push_back(key);
    // The network thread may be asleep in curl_multi_poll; this is the call libcurl allows from
    // another thread to wake it.
    curl_multi_wakeup(multi_);
    return true;
}

void Service::ReadLoop()
{
    while (true) {
        std::pair<TileKey, Answer> read;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            readerWake_.wait(lock, [&] { return stopping_ || !reads_.empty(); });
            // Stopping wins over queued reads; those are answered with false below the loop.
            if (stopping_)
                break;
            read = std::move(reads_.front());
            reads_.pop_front();
        }
        const TileKey key = read.first;
        Answer& answer = read.second;
        if (!IsValid(key)) {
            answer(false, Tile{});
            continue;
        }
        Tile tile;
        if (Lookup(key, &tile)) {
            // An expired tile is drawn now and fetched again behind it.
            if (tile.expires > 0 && tile.expires <= Now()) {
                std::lock_guard<std::mutex> lock(mutex_);
                Enqueue(key, nullptr);
            }
            answer(true, tile);
            continue;
        }
        bool queued = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The lambda holds a copy of `answer`, as the original is still needed below when
            // Enqueue refuses.
            queued = Enqueue(key, [answer](Outcome outcome, const Tile& t) { answer(outcome == Outcome::Found, t); });
        }
        if (!queued)
            answer(false, Tile{});
    }
    // Requests still open are answered before the service goes.
    std::deque<std::pair<TileKey, Answer>> left;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        left.swap(reads_);
    }
    for (auto& r : left)
        r.second(false, Tile{});
}

// Moves queued keys into running transfers until `connections` are busy. Each key that cannot
// start loses its entry in fetches_, so that a later request may try again.
void Service::StartTransfers(std::vector<std::pair<std::vector<Waiter>, Outcome>>* failed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    while (!fetchQueue_.empty() && static_cast<int>(transfers_.size()) < settings_.connections) {
        const TileKey key = fetchQueue_.front();
        fetchQueue_.pop_front();
        auto found = fetches_.find(key);
        if (found == fetches_.end())
            continue;
        if (!NetworkOpen()) {
            // Backed off since it was queued: not asked at all.
            failed->emplace_back(std::move(found->second.waiters), Outcome::Failed);
            fetches_.erase(found);
            continue;
        }
        CURL* easy = curl_easy_init();
        if (!easy) {
            failed->emplace_back(std::move(found->second.waiters), Outcome::Failed);
            fetches_.erase(found);
            continue;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->key = key;
        const std::string url = TileUrl(settings_.tileServer, key);
        // libcurl copies string options, so the local `url` may go. It does not copy the Transfer
        // pointers set below.
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_USERAGENT, settings_.userAgent.c_str());
        // Keeps libcurl from using signals for its timeouts, which does not suit a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
        // Refuses a body whose announced length is too large; OnBody keeps the limit when no
        // length is announced.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxTileBytes));
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
        found->second.started = true;
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            failed->emplace_back(std::move(found->second.waiters), Outcome::Failed);
            fetches_.erase(found);
            continue;
        }
        // Moving the unique_ptr leaves the Transfer at its address, so the pointers given to
        // libcurl stay good.
        transfers_[easy] = std::move(transfer);
    }
}

// Takes one ended transfer apart, judges it and tells those who wait. The status is read before
// the cleanup that destroys the handle, and the Transfer lives until the end of the method, past
// that cleanup.
void Service::Finish(CURL* easy, CURLcode code)
{
    std::unique_ptr<Transfer> transfer = std::move(transfers_[easy]);
    transfers_.erase(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);

    Outcome outcome = Outcome::Failed;
    Tile tile;
    if (code == CURLE_OK && status == 200) {
        tile.mime = PictureMime(transfer->body);
        // A 200 whose body is no known picture, such as an error page, counts as Missing and is
        // not stored.
        outcome = tile.mime.empty() ? Outcome::Missing : Outcome::Found;
    } else if (code == CURLE_OK && status >= 400 && status < 500) {
        outcome = Outcome::Missing;  // the server is there, the tile is not
    } else if (code == CURLE_OK && status >= 500) {
        outcome = Outcome::Failed;
    } else if (code == CURLE_OK || transfer->tooBig || code == CURLE_FILESIZE_EXCEEDED) {
        outcome = Outcome::Missing;  // other answers, oversized bodies
    }
    if (outcome == Outcome::Found) {
        tile.bytes = std::move(transfer->body);
        const std::int64_t now = Now();
        // max-age goes before Expires. Received at 1000, max-age=60 gives 1060 whatever Expires
        // says; with neither header the tile lasts until 1000 + 604800 = 605800.
        tile.expires = transfer->maxAge >= 0         ? now + transfer->maxAge
                       : transfer->expiresHeader > 0 ? transfer->expiresHeader
                                                     : now + kDefaultLifetimeS;
    }
    std::vector<Waiter> waiters;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = fetches_.find(transfer->key);
        if (found != fetches_.end()) {
            waiters = std::move(found->second.waiters);
            fetches_.erase(found);
        }
        // Transfers already running go on; queued ones are turned away in StartTransfers.
        if (outcome == Outcome::Failed)
            backOffUntil_ = Clock::now() + kBackOff;
        if (outcome == Outcome::Found && store_) {
            // Filled under the same lock that removes the fetch, so there is no moment when the
            // tile is in neither map.
            unstored_[transfer->key] = tile;
            writes_.emplace_back(transfer->key, tile);
            writerWake_.notify_one();
        }
    }
    // Called after the lock is released: an answer may call Request, which takes mutex_ again.
    for (Waiter& w : waiters)
        w(outcome, tile);
}

// The only thread that drives the multi handle and touches transfers_. Each round starts what
// fits, lets libcurl work, finishes what ended and sleeps.
void Service::NetworkLoop()
{
    if (!multi_)
        return;
    while (true) {
        std::vector<std::pair<std::vector<Waiter>, Outcome>> failed;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                break;
        }
        StartTransfers(&failed);
        for (auto& [waiters, outcome] : failed)
            for (Waiter& w : waiters)
                w(outcome, Tile{});
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        // Finish removes the handle, which invalidates `message`; its two values are passed as
        // copies before that.
        while (CURLMsg* message = curl_multi_info_read(multi_, &left))
            if (message->msg == CURLMSG_DONE)
                Finish(message->easy_handle, message->data.result);
        // Sleeps until a socket is ready, curl_multi_wakeup is called or 500 ms have passed.
        curl_multi_poll(multi_, nullptr, 0, 500, nullptr);
    }
    // Transfers still open end unanswered by the server: false to all.
    for (auto& [easy, transfer] : transfers_) {
        // Handles leave the multi handle before their cleanup, and the Transfers they point to are
        // freed only afterwards.
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
    }
    transfers_.clear();
    std::map<TileKey, Fetch> open;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapped out so that the waiters run without the lock. This covers queued fetches as well
        // as started ones.
        open.swap(fetches_);
        fetchQueue_.clear();
    }
    for (auto& [key, fetch] : open)
        for (Waiter& w : fetch.waiters)
            w(Outcome::Failed, Tile{});
}

// Stores fetched tiles in batches and, between them, does the store's periodic work. The wait ends
// after two seconds even without writes, so that flushing and maintenance still come round.
void Service::WriteLoop()
{
    auto lastFlush = Clock::now(), lastMaintain = Clock::now();
    while (true) {
        std::deque<std::pair<TileKey, Tile>> writes;
        bool done = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            writerWake_.wait_for(lock, kFlushEvery, [&] { return networkDone_ || !writes_.empty(); });
            // The batch and networkDone_ are taken under one lock: when `done` is true, this batch
            // is the last.
            writes.swap(writes_);
            done = networkDone_;
        }
        for (auto& [key, tile] : writes) {
            if (store_)
                store_->Put(key, tile.bytes, tile.expires);
            std::lock_guard<std::mutex> lock(mutex_);
            // Erased only after Put, so that Lookup has the copy in memory while the store is
            // being written.
            unstored_.erase(key);
        }
        if (done)
            break;
        if (!store_)
            continue;
        const auto now = Clock::now();
        if (now - lastFlush >= kFlushEvery) {
            store_->FlushLastUse();
            lastFlush = now;
        }
        if (now - lastMaintain >= kMaintainEvery) {
            store_->Maintain();
            lastMaintain = now;
        }
    }
}

// Blocks until the keys are in the regions or the store, have been fetched, or the work stops. A
// tile the server does not have counts as done; a failed fetch ends the work. It must not be
// called from an answer on the network thread, which would then wait for itself. `mutex` guards
// the counters here and is never held while mutex_ is taken.
bool Service::Keep(const std::vector<TileKey>& keys, const std::function<bool(int done, int total)>& progress,
                   std::string* error)
{
    const int total = static_cast<int>(keys.size());
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0, open = 0;
    bool failed = false;
    std::size_t next = 0;
    // Two keys per connection, so 4 connections keep up to 8 fetches open and a freed connection
    // finds the next one queued.
    const int window = settings_.connections * 2;
    bool go = progress ? progress(0, total) : true;
    // Calls `progress` unlocked, so that a slow one does not block the fetch answers. Once it has
    // returned false, `go` stays false.
    auto report = [&](std::unique_lock<std::mutex>& lock) {
        const int d = done;
        lock.unlock();
        const bool more = progress ? progress(d, total) : true;
        lock.lock();
        go = go && more;
    };
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        while (go && !failed && next < keys.size() && open < window) {
            const TileKey key = keys[next++];
            lock.unlock();
            Tile tile;
            // An invalid key counts as done, since no server could have it. An expired tile is
            // fetched again.
            bool have = !IsValid(key) || (Lookup(key, &tile) && (tile.expires == 0 || tile.expires > Now()));
            bool queued = false;
            if (!have) {
                std::lock_guard<std::mutex> service(mutex_);
                // Runs on the network thread and uses Keep's locals by reference, so Keep may not
                // return while a fetch is open. It notifies under the lock, so `changed` cannot be
                // destroyed in the middle of the call.
                queued = !stopping_ && Enqueue(key, [&](Outcome outcome, const Tile&) {
                    std::lock_guard<std::mutex> l(mutex);
                    --open;
                    ++done;
                    failed = failed || outcome == Outcome::Failed;
                    changed.notify_all();
                });
            }
            lock.lock();
            if (queued) {
                // The answer may already have come, as `mutex` was free since Enqueue: `open` then
                // went from 0 to -1 and returns to 0 here.
                ++open;
            } else if (have) {
                ++done;
                report(lock);
            } else {
                failed = true;
            }
        }
        // After a stop or a failure no new key starts, but the open fetches are still waited for.
        if (open == 0 && (!go || failed || next >= keys.size()))
            break;
        const int before = done;
        // Several answers that come together lead to one report with the newest count.
        changed.wait(lock, [&] { return done != before || open == 0; });
        if (done != before)
            report(lock);
    }
    if (failed && error)
        *error = settings_.tileServer.empty() ? "no tile server is set" : "the tile server cannot be reached";
    else if (!go && error)
        *error = "stopped";
    return !failed && go;
}

}  // namespace

// The zoom is checked first because the shift needs it in range. At zoom 2, n is 4, so x and y run
// from 0 to 3.
bool IsValid(const TileKey& key)
{
    if (key.z < 0 || key.z > 22)
        return false;
    const int n = 1 << key.z;
    return key.x >= 0 && key.y >= 0 && key.x < n && key.y < n;
}

// MBTiles counts rows from the south, the key from the north: at zoom 2, y=0 becomes row 3 and y=3
// becomes row 0. The key must be valid.
int TmsRow(const TileKey& key)
{
    return (1 << key.z) - 1 - key.y;
}

std::unique_ptr<TileService> MakeTileService(const ServiceSettings& settings)
{
    return std::make_unique<Service>(settings);
}

}  // namespace tiles
