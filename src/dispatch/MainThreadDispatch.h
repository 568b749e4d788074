#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace brackenfold {

// The one way a worker reaches the window: it hands an operation to the main thread and
// waits until it has run. Once the window closes, every pending and later operation is
// dropped and its worker is woken with false, so no worker ever touches a window that is
// gone and no close waits for a worker stuck on the window.
class MainThreadDispatch {
public:
    // post: queues a callable to run on the main thread (wx: CallAfter).
    using Poster = std::function<void(std::function<void()>)>;

    explicit MainThreadDispatch(Poster post);

    // Worker side. Runs op on the main thread and returns true once it has run; returns
    // false without running it when the window is closing or gone.
    [[nodiscard]] bool Run(std::function<void()> op);

    // Worker side. Queues op for the main thread without waiting for it to run, once fewer
    // than maxQueued earlier Post operations are still waiting: a worker producing many
    // results keeps working while the window takes them, and never runs far ahead of it.
    // Operations run in the order they were handed over, Run and Post alike. Returns false
    // without queueing op when the window is closing or gone; queued operations that have
    // not run by then are dropped.
    [[nodiscard]] bool Post(std::function<void()> op, std::size_t maxQueued);

    // Main thread: the window is closing. Wakes every waiting worker.
    void Close();
    [[nodiscard]] bool IsClosing() const;

private:
    // Shared with every posted call, which may run after this object is gone.
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool closing = false;
        std::size_t queued = 0; // Post operations not yet run
    };

    Poster m_post;
    std::shared_ptr<State> m_state;
};

} // namespace brackenfold
