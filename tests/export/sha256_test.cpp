// SHA-256 against the published test vectors and against sha256sum.

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>
#include <string>

#include "support/run_command.h"
#include "export/sha256.h"
#include "support/desktop/temp_dir.h"

namespace {

using exporting::Sha256;
using testsupport::RunCommand;
using testsupport::ShellQuoted;

// Hashes the message with a single Update call. The split test compares against this digest, so it
// has to stay the plain one-call form.
std::string HexOf(const std::string& bytes)
{
    Sha256 sha;
    sha.Update(bytes.data(), bytes.size());
    return Sha256::Hex(sha.Finish());
}

// sha256sum prints 64 hex digits, then the file name, so the first 64 characters are the digest.
// On failure the function returns words that cannot equal a digest, so the caller's EXPECT_EQ
// fails and shows them.
std::string SumOf(const std::string& path)
{
    std::string out;
    if (RunCommand("sha256sum " + ShellQuoted(path), &out) != 0 || out.size() < 64)
        return "sha256sum failed";
    return out.substr(0, 64);
}

// The message is a std::string so that its length travels with it; the digest is lowercase hex
// because it is compared as text with what Hex returns.
struct Vector {
    const char* what;
    std::string message;
    const char* digest;
};

// The order matters: UpdatesSplitAnywhere takes the digest of the million 'a' from index 4, so a
// new vector belongs at the end.
const Vector kVectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"896 bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
     "nopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, StandardVectors)
{
    for (const Vector& v : kVectors)
        EXPECT_EQ(HexOf(v.message), v.digest) << v.what;
}

// Every split of the message into three updates gives the one digest: the
// buffering across block edges and the padding at 55/56/63/64 bytes.
TEST(Sha256, UpdatesSplitAnywhere)
{
    std::string message;
    // 37 is odd, so the 200 values are distinct modulo 256 (11, 48, 85, ... and 270 wraps to 14 at
    // i = 7). A byte lost, doubled or swapped at a cut therefore changes the message.
    for (int i = 0; i < 200; ++i)
        message += static_cast<char>(i * 37 + 11);
    // SHA-256 pads with one marker byte and an 8-byte length. 55 + 1 + 8 fills a 64-byte block
    // exactly, while 56 needs a second block; 119 and 120 are the same edge one block later.
    for (std::size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 200u}) {
        const std::string m = message.substr(0, length);
        const std::string whole = HexOf(m);
        // Short messages try every first cut; above 70 bytes the steps of 7 and 13 keep the number
        // of digests small. Both cuts may fall on the same place or on an end, so empty updates
        // are covered too.
        for (std::size_t a = 0; a <= length; a += (length > 70 ? 7 : 1)) {
            for (std::size_t b = a; b <= length; b += (length > 70 ? 13 : 3)) {
                Sha256 sha;
                sha.Update(m.data(), a);
                sha.Update(m.data() + a, b - a);
                sha.Update(m.data() + b, length - b);
                ASSERT_EQ(Sha256::Hex(sha.Finish()), whole) << "length " << length << " cut at " << a << "," << b;
            }
        }
    }
    // A million 'a' fed in pieces of 997.
    Sha256 sha;
    const std::string piece(997, 'a');
    std::size_t fed = 0;
    // 1003 whole pieces make 999,991 bytes; the next one would pass the million, so the loop stops
    // there.
    for (; fed + piece.size() <= 1000000; fed += piece.size())
        sha.Update(piece.data(), piece.size());
    // The remaining 9 bytes.
    sha.Update(piece.data(), 1000000 - fed);
    EXPECT_EQ(Sha256::Hex(sha.Finish()), kVectors[4].digest);
}

TEST(Sha256, FilesAgreeWithSha256sum)
{
    desktop::TempDir folder("orvana-sha256-");
    ASSERT_FALSE(folder.Path().empty());
    // The sizes lie around the 64-byte block and around 65536, where a reader working in chunks is
    // likely to have an edge, plus the empty file.
    for (std::size_t size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 4096u, 65535u, 65536u, 65537u, 200001u}) {
        const std::string path = folder.Path() + "/bytes_" + std::to_string(size);
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + size) & 0xff);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read back.
        std::ofstream(path, std::ios::binary) << bytes;
        std::string hex;
        ASSERT_TRUE(Sha256::FileHex(path, &hex)) << size;
        EXPECT_EQ(hex, SumOf(path)) << size << " bytes";
        // The same bytes hashed from memory: if only this check or only the one above fails, that
        // tells whether file reading or hashing differs.
        EXPECT_EQ(hex, HexOf(bytes)) << size << " bytes";
    }
    for (const char* name : {"drive_moov_last.mp4", "drive.ts"}) {
        const std::string path = std::string(ORVANA_FIXTURES_DIR) + "/" + name;
        std::string hex;
        ASSERT_TRUE(Sha256::FileHex(path, &hex)) << name;
        EXPECT_EQ(hex, SumOf(path)) << name;
    }
}

// What cannot be read whole gives false at once: nothing missing is hashed,
// and a FIFO without a writer is never waited on.
TEST(Sha256, FileHexRefusesWhatIsNoReadableFile)
{
    desktop::TempDir folder("orvana-sha256-");
    const std::string fifo = folder.Path() + "/fifo";
    ASSERT_EQ(RunCommand("mkfifo " + ShellQuoted(fifo)), 0);
    const std::string locked = folder.Path() + "/locked";
    std::ofstream(locked) << "secret";
    ASSERT_EQ(RunCommand("chmod 000 " + ShellQuoted(locked)), 0);
    // A marker value: the last line of the test needs it to survive every refused call, so FileHex
    // may not touch its output when it fails.
    std::string hex = "untouched";
    EXPECT_FALSE(Sha256::FileHex(folder.Path() + "/missing", &hex));
    // On Linux a folder can be opened for reading and only the read itself fails, so a successful
    // open is not enough.
    EXPECT_FALSE(Sha256::FileHex(folder.Path(), &hex));
    // A plain blocking open would wait here for a writer, so a regression shows up as a hanging
    // test and not as a failed expectation.
    EXPECT_FALSE(Sha256::FileHex(fifo, &hex));
    // Root reads any file: the case only holds for others.
    if (::geteuid() != 0) {
        EXPECT_FALSE(Sha256::FileHex(locked, &hex));
    }
    EXPECT_EQ(hex, "untouched");
}

}  // namespace
