#pragma once
// The toolkit's base library (no display) started once for a whole test
// program, with its error messages collected instead of printed.

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

// Register with ::testing::AddGlobalTestEnvironment; derive to add handlers
// once the toolkit has started.
class BaseToolkit : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // Every error (or worse) logged since the test program started, or since
    // the caller last cleared the list.
    static std::vector<std::string>& Errors();
};

}  // namespace testsupport
