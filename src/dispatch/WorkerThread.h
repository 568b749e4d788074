#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace brackenfold {

// A worker whose end can be awaited with a limit. Given up after the limit, the thread
// is detached: it holds nothing of the window by then (it reaches the window only through
// a closed MainThreadDispatch), and the process ends without it.
class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts body on a new thread. A previous worker must have ended (see Finished).
    void Start(std::function<void()> body);
    [[nodiscard]] bool Running() const { return m_thread.joinable(); }
    [[nodiscard]] bool Finished() const;
    // Joins when the worker ends within limit; otherwise detaches it. True when joined.
    bool JoinFor(std::chrono::milliseconds limit);

private:
    std::thread m_thread;
    std::future<void> m_ended;
};

} // namespace brackenfold
