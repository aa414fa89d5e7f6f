#pragma once
// The names of one folder's recordings in the order in which the list shows
// them and the player steps through them.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class FileScanner {
public:
    // Names are compared over at most this many characters.
    static constexpr std::size_t kCompareLength = 512;

    FileScanner() = default;
    virtual ~FileScanner() = default;

    // Replaces the names by the folder's recordings (MP4 and transport
    // streams, plain files only, not recursive), sorted by byte order. A
    // folder that cannot be read leaves the list empty and answers false.
    bool Scan(const std::string& folder);

    // The returned names stay valid until the next Scan or the scanner's end;
    // null stands for "none".
    const char* GetFirstName() const;
    // Null for the last name and for a name that is not listed.
    const char* GetNextName(const char* name) const;
    // The first name's previous name is the last one; null for a name that is
    // not listed.
    const char* GetPreviousName(const char* name) const;

    std::size_t GetCount() const { return names_.size(); }

    // Stepping as the player does, passing over names that `usable` turns
    // down (a file that became a FIFO or a folder since the scan). Next:
    // after the last name, and for a name that is not listed, the first.
    // Previous: before the first name, the last; null for a name that is
    // not listed. Null when no other name is usable; the name itself when
    // it is the only usable one.
    using Usable = std::function<bool(const char* name)>;
    const char* StepNext(const char* name, const Usable& usable) const;
    const char* StepPrevious(const char* name, const Usable& usable) const;

private:
    // Index of the first name equal to `name`, or -1.
    std::ptrdiff_t Find(const char* name) const;

    std::vector<std::string> names_;
};
