/*
 * Builds a PNG in memory: the pixel rows are checked, given their filter bytes, compressed with
 * zlib and wrapped in chunks. Be32 and Chunk append to the string they are given, so the order of
 * calls is the order of bytes in the picture.
 */
#include "support/png_encode.h"

#include <cstdint>

#include <zlib.h>

namespace testsupport {

namespace {

void Be32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

void Chunk(std::string& out, const char* type, const std::string& data)
{
    // The length counts the data alone, while the checksum below covers type and data.
    Be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    Be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

std::string EncodePngRgb(int width, int height, const std::string& rgb)
{
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3)
        return {};
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::string raw;
    // Each row grows by its filter byte: a 2 x 2 picture has 12 bytes of colour and 14 here.
    raw.reserve(static_cast<std::size_t>(height) * (row + 1));
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        raw.append(rgb, y * row, row);
    }
    // Goes in as the room available and comes back as the bytes used, hence the resize afterwards.
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  raw.size(), 6) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    Be32(header, static_cast<std::uint32_t>(width));
    Be32(header, static_cast<std::uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

}  // namespace testsupport
