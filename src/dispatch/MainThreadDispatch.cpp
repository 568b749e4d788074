#include "dispatch/MainThreadDispatch.h"

namespace brackenfold {

namespace {

// Outlives both sides: the posted call may run after the worker gave up waiting.
struct Pending {
    std::function<void()> op;
    bool finished = false;
};

} // namespace

MainThreadDispatch::MainThreadDispatch(Poster post)
    : m_post(std::move(post)), m_state(std::make_shared<State>()) {}

bool MainThreadDispatch::Run(std::function<void()> op) {
    auto pending = std::make_shared<Pending>();
    pending->op = std::move(op);
    if (IsClosing())
        return false;
    m_post([state = m_state, pending] {
        {
            std::lock_guard lock(state->mutex);
            if (state->closing)
                return;
        }
        pending->op();
        std::lock_guard lock(state->mutex);
        pending->finished = true;
        state->done.notify_all();
    });
    std::unique_lock lock(m_state->mutex);
    m_state->done.wait(lock, [&] { return pending->finished || m_state->closing; });
    return pending->finished;
}

bool MainThreadDispatch::Post(std::function<void()> op, std::size_t maxQueued) {
    {
        std::unique_lock lock(m_state->mutex);
        m_state->done.wait(lock, [&] { return m_state->queued < maxQueued || m_state->closing; });
        if (m_state->closing)
            return false;
        ++m_state->queued;
    }
    m_post([state = m_state, op = std::move(op)] {
        {
            std::lock_guard lock(state->mutex);
            if (state->closing)
                return;
        }
        op();
        std::lock_guard lock(state->mutex);
        --state->queued;
        state->done.notify_all();
    });
    return true;
}

void MainThreadDispatch::Close() {
    std::lock_guard lock(m_state->mutex);
    m_state->closing = true;
    m_state->done.notify_all();
}

bool MainThreadDispatch::IsClosing() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->closing;
}

} // namespace brackenfold
