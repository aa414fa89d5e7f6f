#pragma once
// What the tile tests share: answers waited for, the sqlite3 program.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "support/run_command.h"
#include "tiles/tile_service.h"

namespace tilestest {

// One Request's answer, waited for with a time-out.
class AnswerBox {
public:
    tiles::TileService::Answer Take()
    {
        return [this](bool found, const tiles::Tile& tile) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++answers_;
            found_ = found;
            tile_ = tile;
            changed_.notify_all();
        };
    }
    // False when no answer came in time.
    bool Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return answers_ > 0; });
    }
    bool Found()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return found_;
    }
    tiles::Tile Got()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return tile_;
    }
    int Answers()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return answers_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int answers_ = 0;
    bool found_ = false;
    tiles::Tile tile_;
};

// The sqlite3 program's output for one statement on a file.
inline std::string Sql(const std::string& file, const std::string& sql)
{
    std::string out;
    testsupport::RunCommand("sqlite3 " + testsupport::ShellQuoted(file) + " " + testsupport::ShellQuoted(sql), &out,
                            20);
    return out;
}

}  // namespace tilestest
