#pragma once
// SHA-256 of bytes and of files, for the evidence package's checksums.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace exporting {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, std::size_t size);
    // The digest; the object is spent afterwards.
    std::array<std::uint8_t, 32> Finish();
    // 64 lower-case hex digits, as sha256sum prints it.
    static std::string Hex(const std::array<std::uint8_t, 32>& digest);
    // The hex digest of the whole file at `path`, read in pieces; false
    // (and `hex` untouched) when it cannot be opened or read to its end.
    static bool FileHex(const std::string& path, std::string* hex);

private:
    void Block(const std::uint8_t* block);
    std::uint32_t state_[8];
    std::uint8_t buffer_[64];
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace exporting
