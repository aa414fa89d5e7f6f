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
    ~ZipWriter();
    // Creates the archive; false when it cannot be (it must not exist).
    bool Open(const std::string& path);
    // Adds the file at `source` under `entryName` ("folder/name.ext");
    // `deflate` compresses it. `progress` gets the share of this file done.
    bool AddFile(const std::string& entryName, const std::string& source, bool deflate,
                 const ExportProgress& progress = {});
    // Writes the central directory and closes; false when any step failed.
    bool Close();
    // Removes the archive after a failure.
    void Discard();

private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0, size = 0, offset = 0;
        std::uint16_t method = 0;
        std::uint16_t time = 0, date = 0;
    };
    std::FILE* file_ = nullptr;
    std::string path_;
    std::vector<Entry> entries_;
    bool failed_ = false;
};

}  // namespace exporting
