/*
 * Checks how worker threads hand operations to the main thread, and how a worker is joined or
 * given up. Each dispatch test gives the dispatch a poster that fills a queue, and queued calls
 * run only while the test thread pumps that queue. Leaving it unpumped is how the tests hold a
 * worker inside Run or Post. Closing must then free the worker, and calls still queued must do
 * nothing even once the dispatch is destroyed.
 */
#include "dispatch/MainThreadDispatch.h"
#include "dispatch/WorkerThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;

// Stands in for the window's event queue: the test thread plays the main thread.
class FakeMainLoop {
public:
    // The returned function keeps a pointer to this loop, so the loop must outlive whatever posts
    // through it. It is called on worker threads, hence the lock.
    MainThreadDispatch::Poster Poster() {
        return [this](std::function<void()> f) {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(f));
            m_longest = std::max(m_longest, m_queue.size());
        };
    }
    // The highest length the queue ever reached, not its present one.
    std::size_t Longest() {
        std::lock_guard lock(m_mutex);
        return m_longest;
    }
    // Runs queued calls until pred holds or the time is up.
    template <typename Pred> bool PumpUntil(Pred pred, std::chrono::milliseconds limit = 2s) {
        // The limit is checked between calls, so a call that has started always runs to its end.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // The call is moved out under the lock but run after it is released. Run under the
            // lock, a call that posts again would deadlock on the mutex. One call per pass lets
            // pred be checked after each.
            std::function<void()> f;
            {
                std::lock_guard lock(m_mutex);
                if (!m_queue.empty()) {
                    f = std::move(m_queue.front());
                    m_queue.pop_front();
                }
            }
            if (f)
                f();
            else
                std::this_thread::sleep_for(1ms);
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
    std::size_t m_longest = 0;
};

TEST(MainThreadDispatch, RunsOperationsOnTheMainLoopInOrder) {
    FakeMainLoop loop;
    MainThreadDispatch dispatch(loop.Poster());
    std::vector<int> seen; // touched only by the "main thread"
    std::atomic<int> results{0};
    WorkerThread worker;
    // Run returns only once its operation has run, so this thread has to pump; joining straight
    // away would leave both sides waiting.
    worker.Start([&] {
        for (int i = 0; i < 100; ++i)
            results += dispatch.Run([&seen, i] { seen.push_back(i); }) ? 1 : 0;
    });
    ASSERT_TRUE(loop.PumpUntil([&] { return worker.Finished(); }));
    EXPECT_TRUE(worker.JoinFor(0ms));
    EXPECT_EQ(results, 100);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
}

TEST(MainThreadDispatch, CloseWakesAWaitingWorkerAndDropsItsOperation) {
    FakeMainLoop loop;
    auto dispatch = std::make_unique<MainThreadDispatch>(loop.Poster());
    std::atomic<bool> ran{false};
    // Starts at -1 so that a Run that never returned differs from one that returned false (0).
    std::atomic<int> result{-1};
    WorkerThread worker;
    // The raw pointer is copied into the lambda, so the worker must be joined before the dispatch
    // is reset.
    worker.Start([&, d = dispatch.get()] { result = d->Run([&] { ran = true; }) ? 1 : 0; });
    std::this_thread::sleep_for(20ms); // the worker is now waiting for the main loop
    const auto start = std::chrono::steady_clock::now();
    // Nothing has been pumped so far, so only Close can release the worker.
    dispatch->Close();
    EXPECT_TRUE(worker.JoinFor(1s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(result, 0);
    dispatch.reset();
    // The queued call runs after the dispatch is gone and must do nothing.
    loop.PumpUntil([] { return false; }, 50ms);
    EXPECT_FALSE(ran);
    // Once closed, Run must refuse without waiting: no one pumps here, so a wait would hang the
    // test.
    MainThreadDispatch closed(loop.Poster());
    closed.Close();
    EXPECT_FALSE(closed.Run([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(MainThreadDispatch, PostRunsAheadOfTheMainLoopByNoMoreThanItsLimit) {
    FakeMainLoop loop;
    MainThreadDispatch dispatch(loop.Poster());
    std::vector<int> seen; // touched only by the "main thread"
    std::atomic<int> posted{0};
    std::atomic<bool> ran{false};
    WorkerThread worker;
    worker.Start([&] {
        for (int i = 0; i < 50; ++i)
            posted += dispatch.Post([&seen, i] { seen.push_back(i); }, 3) ? 1 : 0;
        // Queued behind the posts, so its -1 must come last in seen.
        ran = dispatch.Run([&seen] { seen.push_back(-1); });
    });
    // Nothing runs on the main loop yet: three posts return at once, the fourth waits.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (posted < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // Time for a fourth post to slip through if the limit of 3 did not hold it back.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(posted, 3);

    ASSERT_TRUE(loop.PumpUntil([&] { return worker.Finished(); }));
    EXPECT_TRUE(worker.JoinFor(0ms));
    EXPECT_TRUE(ran);
    EXPECT_LE(loop.Longest(), 4u); // three posts, and the Run behind them
    ASSERT_EQ(seen.size(), 51u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(seen.back(), -1);
}

TEST(MainThreadDispatch, CloseWakesAPostingWorkerAndDropsWhatItQueued) {
    FakeMainLoop loop;
    auto dispatch = std::make_unique<MainThreadDispatch>(loop.Poster());
    std::atomic<int> ran{0};
    std::atomic<int> posted{0};
    std::atomic<bool> last{true};
    WorkerThread worker;
    worker.Start([&, d = dispatch.get()] {
        for (int i = 0; i < 2; ++i)
            posted += d->Post([&] { ++ran; }, 2) ? 1 : 0;
        // Starts out true, so the false checked below can only come from this call returning.
        last = d->Post([&] { ++ran; }, 2); // waits: two are queued
    });
    std::this_thread::sleep_for(20ms);
    dispatch->Close();
    EXPECT_TRUE(worker.JoinFor(1s));
    // True from Post means queued, not run: both calls counted here are dropped later.
    EXPECT_EQ(posted, 2);
    EXPECT_FALSE(last);
    dispatch.reset();
    loop.PumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(ran, 0);
}

TEST(WorkerThread, GivesUpOnAWorkerThatDoesNotEndInTime) {
    // Shared with the thread by value, since the thread may still be reading it after the test
    // body has returned.
    auto release = std::make_shared<std::atomic<bool>>(false);
    WorkerThread worker;
    worker.Start([release] {
        while (!*release)
            std::this_thread::sleep_for(1ms);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(worker.JoinFor(100ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    // The flag is still false and the thread still loops, yet the worker no longer counts it as
    // running.
    EXPECT_FALSE(worker.Running());
    *release = true;
}

} // namespace
} // namespace brackenfold
