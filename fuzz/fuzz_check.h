#pragma once
// What every fuzz target shares: a broken expectation is a finding, so it
// aborts and libFuzzer keeps the input.

#include <cstdlib>

namespace fuzzing {

inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace fuzzing
