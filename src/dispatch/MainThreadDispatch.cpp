#include "dispatch/MainThreadDispatch.h"

namespace brackenfold {

namespace {

// Outlives both sides: the posted call may run after the worker gave up waiting.
struct Pending {
    std::function<void()> op;
    bool finished = false;
};

// The main thread's side of every handed-over operation: nothing once the window is closing;
// else op, then ran() and a wake-up for the workers, under the lock they wait on.
template <typename State, typename Ran>
void RunUnlessClosing(State& state, const std::function<void()>& op, Ran ran) {
    {
        std::lock_guard lock(state.mutex);
        if (state.closing)
            return;
    }
    op();
    std::lock_guard lock(state.mutex);
    ran();
    state.done.notify_all();
}

} // namespace

MainThreadDispatch::MainThreadDispatch(Poster post)
    : m_post(std::move(post)), m_state(std::make_shared<State>()) {}

bool MainThreadDispatch::Run(std::function<void()> op) {
    auto pending = std::make_shared<Pending>();
    pending->op = std::move(op);
    if (IsClosing())
        return false;
    m_post([state = m_state, pending] {
        RunUnlessClosing(*state, pending->op, [&] { pending->finished = true; });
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
        RunUnlessClosing(*state, op, [&] { --state->queued; });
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
