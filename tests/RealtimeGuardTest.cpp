#include "TestHelpers.h"

#include <mutex>
#include <thread>

// The guard itself must catch what it claims to, or every real-time check passes vacuously.
TEST (RealtimeGuard, CountsAllocationsLocksAndFileOpensOnTheGuardedThreadOnly)
{
    if (! realtime_guard::isAvailable())
        GTEST_SKIP() << "sanitizer build: the sanitizer runtime owns malloc";

    std::mutex mutex;
    realtime_guard::Scope guard;
    auto* p = new int (3);
    delete p;
    {
        std::lock_guard<std::mutex> lock (mutex);
    }
    if (auto* f = std::fopen ("/dev/null", "r"))
        std::fclose (f);

    int otherThreadAllocations = 0;
    std::thread other (
        [&]
        {
            auto v = std::make_unique<int[]> (100);
            otherThreadAllocations = v[0] + 1;
        });
    const auto counts = guard.finish();
    other.join();

    EXPECT_GE (counts.allocations, 2); // new + the thread's own start-up
    EXPECT_GE (counts.frees, 1);
    EXPECT_GE (counts.locks, 1);
    EXPECT_GE (counts.fileOpens, 1);
    EXPECT_EQ (otherThreadAllocations, 1);

    realtime_guard::Scope quiet;
    int x = 0;
    for (int i = 0; i < 100; ++i)
        x += i;
    EXPECT_EQ (quiet.finish().total(), 0);
    EXPECT_EQ (x, 4950);
}
