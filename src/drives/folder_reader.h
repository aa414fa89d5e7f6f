#pragma once
// Reads the telemetry of every recording of a folder on a thread of its own,
// for the drive model, and hands each recording's track over as it arrives.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drives/drive_model.h"

namespace drives {

// One recording's telemetry and length as the drive model needs them: an
// MP4's telemetry atoms and its movie header only, a transport stream's
// whole pass. False (with `out->read` false and no points) when the file is
// no readable recording or `cancel` was set; `out->name` and
// `out->nameTime` are filled in either way.
bool ReadFolderRecording(const std::string& folder, const std::string& name, FolderRecording* out,
                         const std::atomic<bool>* cancel = nullptr);

class FolderReader {
public:
    // Both called on the reader's thread: `recording` once per name in the
    // order given, `done` after the last one unless cancelled.
    using OnRecording = std::function<void(int index, const FolderRecording& recording)>;
    using OnDone = std::function<void()>;

    FolderReader();
    ~FolderReader();  // cancels and waits for the thread
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // Cancels a read under way (waiting for its thread), then starts
    // reading `names` of `folder`.
    void Start(const std::string& folder, std::vector<std::string> names, OnRecording recording, OnDone done);
    // Stops the read soon and waits for its thread; no callback comes after.
    void Cancel();
    // While held, the thread waits before its next recording (the playing
    // recording's first frame and map come first).
    void Hold(bool held);
    bool Running() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace drives
