#pragma once
// A gtest suite under openbox: started before the suite's first test and
// stopped after its last, on the test program's own display. `Fixture` is
// the suite's fixture; the hint is what openbox must announce before the
// tests run.

#include <chrono>

#include <gtest/gtest.h>

#include "support/desktop/window_manager.h"
#include "support/gui_test.h"

namespace desktop {

inline constexpr char kStackingHint[] = "_NET_CLIENT_LIST_STACKING";

template <class Fixture, const char* Hint = kStackingHint>
class WindowManagerSuite : public Fixture {
protected:
    static void SetUpTestSuite()
    {
        wm_ = new WindowManager;
        if (wm_->Started())
            testsupport::PumpUntil([] { return WindowManager::Supports(Hint); }, std::chrono::seconds(10));
    }
    static void TearDownTestSuite()
    {
        delete wm_;
        wm_ = nullptr;
    }

    // Skips the test where openbox is missing; the caller returns when
    // IsSkipped().
    void SkipWithoutWindowManager()
    {
        if (!wm_->Started() || !WindowManager::Supports(Hint))
            GTEST_SKIP() << "openbox is not installed or did not start (scripts/deps.sh installs it)";
    }

private:
    static inline WindowManager* wm_ = nullptr;
};

}  // namespace desktop
