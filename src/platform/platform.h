#pragma once
// The few operating-system services the program needs, in one thin layer so
// that a port to another system replaces only the files of this folder.
// Nothing here needs a display.

#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

constexpr char kPathSeparator = '/';

// Milliseconds since an arbitrary fixed point; never goes backwards.
std::uint64_t TickCount();

// A path in the system's narrow encoding as libVLC wants it (UTF-8). Paths
// here are already UTF-8, so this only copies; false on a null path.
bool SystemPathToUtf8(const char* path, std::string* utf8);

// The running executable's absolute path with links and dot segments
// resolved. argv0 is the fallback when the system cannot tell: it may be a
// bare name found through PATH.
std::string ExecutablePath(const char* argv0);

// Whether anything exists at the path: a file, a folder, a link (even one
// that leads nowhere), readable or not.
bool PathExists(const std::string& path);

// What lies at a path that is to be read as a recording. Found without
// blocking: anything but a regular file is told by its type and never opened
// (a FIFO would wait for a writer, a device may read forever), and a regular
// file is opened non-blocking and checked again through its descriptor, in
// case it was swapped meanwhile.
enum class FileKind {
    Regular,      // a regular file (also through a link) that opens for reading
    NotRegular,   // a FIFO, socket, device or folder
    Unreadable,   // nothing there, or a regular file that cannot be opened
};
struct FileFacts {
    std::int64_t size = 0;
    std::time_t written = 0;  // last-write time
};
FileKind ProbeFile(const std::string& path, FileFacts* facts = nullptr);

// The last-write time of a regular file that can be opened for reading;
// false for anything else.
bool FileWriteTime(const std::string& path, std::time_t* time);

// The local calendar time of a moment.
std::tm LocalTime(std::time_t time);

// Keeps the heap in one allocator arena: the player starts new decoder
// threads for every recording, and with an arena per thread a viewer left
// playing a card grew by a few MiB every fifty recordings.
void LimitHeapArenas();

// The entry `entry` of the module `file` beside the executable, which is
// loaded for it and never unloaded; null when either cannot be had, which
// is said on standard error as "orvana: WHAT: why".
void* LoadModuleEntry(const char* file, const char* entry, const char* what);

// The folder part of an absolute path, without a trailing separator.
std::string FolderOf(const std::string& path);

// The process's working folder, absolute; empty when it cannot be told
// (removed, or too deep).
std::string CurrentFolder();

// A file name as the system spells it (bytes, UTF-8 by convention but not
// by rule) as text to show: valid UTF-8, each byte that begins no valid
// sequence replaced by U+FFFD. The name itself stays the key to the file.
std::string FileNameForDisplay(const std::string& name);

}  // namespace platform
