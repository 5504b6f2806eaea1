#include "kernel/ExitRelease.h"

#include <gtest/gtest.h>

#include <memory>

using namespace pellimor;

namespace {

struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

} // namespace

// The window frees what a run let go at once; the console face, whose process ends with the run, keeps it.
TEST(ExitRelease, DestroyedNowUnlessTheProcessEndsWithTheRun)
{
    for (const bool ends : {false, true}) {
        setProcessEndsWithRun(ends);
        const int before = Counted::alive;
        releaseWithProcess(std::make_unique<Counted>());
        releaseWithProcess(std::unique_ptr<Counted>());
        EXPECT_EQ(Counted::alive - before, ends ? 1 : 0) << ends;
    }
    setProcessEndsWithRun(false);
    EXPECT_FALSE(processEndsWithRun());
}
