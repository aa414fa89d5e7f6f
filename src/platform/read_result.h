#pragma once
// What one positioned read delivered, from a file here or from any other
// source the readers walk.

#include <cstddef>

namespace platform {

// `size` short of the request means the end of the data, unless `error` is
// set: then the bytes after `size` could not be read, and whether the data
// ends there is unknown.
struct ReadResult {
    std::size_t size = 0;
    bool error = false;
};

}  // namespace platform
