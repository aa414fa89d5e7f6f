#pragma once
// A .zip archive written in one pass: media stored as they are, text
// deflated, with ZIP64 records where a size or an offset needs them, so that
// `unzip -t` checks every entry.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "export/clip_writer.h"

namespace exporting {

class ZipWriter {
public:
    // An archive neither closed nor discarded is removed: it is no archive.
    ~ZipWriter();
    // Creates the archive; false when it cannot be (it must not exist).
    bool Open(const std::string& path);
    // Adds the file at `source` under `entryName` ("folder/name.ext", UTF-8,
    // no leading '/' nor ".." part); `deflate` compresses it. `progress`
    // gets the share of this file done and may answer false to cancel. Its
    // modification time becomes the entry's. False when the name is refused
    // or the source cannot be opened as a regular file (the archive stays
    // whole without the entry), and when a read, a write or the progress
    // stops it part-way (then Close fails too).
    bool AddFile(const std::string& entryName, const std::string& source, bool deflate,
                 const ExportProgress& progress = {});
    // Writes the central directory and closes; false when any step failed.
    bool Close();
    // Removes the archive after a failure.
    void Discard();
    // For tests: every entry and the end records in their ZIP64 form, as
    // sizes and offsets from 4 GiB on need them. Before Open.
    void ForceZip64ForTests() { forceZip64_ = true; }

private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0, size = 0, offset = 0;
        std::uint16_t method = 0;
        std::uint16_t time = 0, date = 0;
        // Its local header carries the sizes in a ZIP64 field.
        bool zip64 = false;
    };
    bool Write(const std::string& bytes);
    bool CopyInto(int fd, std::uint64_t size, bool deflate, const ExportProgress& progress, Entry* entry);
    std::FILE* file_ = nullptr;
    std::string path_;
    std::vector<Entry> entries_;
    bool failed_ = false;
    bool forceZip64_ = false;
};

}  // namespace exporting
