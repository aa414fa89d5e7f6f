#pragma once
// UTF-8 as the file names on a card and the texts we write need it. Plain
// code with no system call: every platform shares it.

#include <cstddef>

namespace platform {

// The length of the valid UTF-8 sequence at `s` (at most `n` bytes, n > 0),
// 0 when none begins there: no overlong forms, no surrogates, nothing past
// U+10FFFF.
std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t n);

}  // namespace platform
