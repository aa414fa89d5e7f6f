#pragma once
// A memory card that fails on command: card_fs, a FUSE mirror of a
// folder whose reads fail from an offset, whose files vanish, or which is
// pulled, switched through a control file.

#include <string>

#include "support/desktop/process.h"

namespace desktop {

// Whether the mirror can run here; if not, `why` says what is missing.
bool FailingCardUsable(std::string* why);

bool IsMountPoint(const std::string& path);

// The mirror of `source`, mounted at `work`/card for one test.
class FailingCard {
public:
    ~FailingCard();

    bool Mount(const std::string& source, const std::string& work, std::string* why);
    // Replaces the rules at once: a reader sees the old ones or the new.
    //   fail EIO|ENXIO OFFSET PATH|*   reads from OFFSET on fail
    //   vanish PATH                    PATH is no longer there
    //   pull                           every call fails
    // PATH is from the mirrored folder's root, with a leading '/'.
    void Rules(const std::string& text);
    bool Unmount(bool lazy);
    // The card reader's end: every call on the mount fails (ENOTCONN).
    void KillServer();

    const std::string& Path() const { return mount_; }
    std::string Log() const;

private:
    Process server_;
    std::string mount_, control_, log_;
};

}  // namespace desktop
