/*
 * Pairs a thread with a future that its last statement makes ready, which lets JoinFor wait with a
 * limit that std::thread::join lacks.
 */
#include "dispatch/WorkerThread.h"

namespace brackenfold {

WorkerThread::~WorkerThread() {
    JoinFor(std::chrono::milliseconds(0));
}

void WorkerThread::Start(std::function<void()> body) {
    // Assigning over a joinable std::thread would terminate the program, so the old one is joined
    // or detached first.
    JoinFor(std::chrono::milliseconds(0));
    std::promise<void> ended;
    m_ended = ended.get_future();
    m_thread = std::thread([body = std::move(body), ended = std::move(ended)]() mutable {
        body();
        ended.set_value();
    });
}

bool WorkerThread::Finished() const {
    return !m_ended.valid() ||
           m_ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool WorkerThread::JoinFor(std::chrono::milliseconds limit) {
    if (!m_thread.joinable())
        return true;
    if (m_ended.wait_for(limit) == std::future_status::ready) {
        m_thread.join();
        return true;
    }
    m_thread.detach();
    return false;
}

} // namespace brackenfold
