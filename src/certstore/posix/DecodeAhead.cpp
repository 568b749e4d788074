/*
 * Decodes a store's files on several threads yet delivers them in walk order. One mutex guards the
 * walk, the job queue and the waiting flags, and is let go while a file is decoded. A job goes
 * from Waiting to Taken to Done, and between the last two its certificates belong to the thread
 * that took it. The caller takes results from the front of the queue.
 */
#include "certstore/posix/DecodeAhead.h"

#include <algorithm>
#include <system_error>

namespace brackenfold {

namespace {

constexpr int kMaxAutomaticHelpers = 3;

} // namespace

int DecodeHelperThreads(int configured) {
    if (configured > 0)
        return configured - 1;
    // The count may be 0 when it is unknown: 0 - 1 is clamped to 0 helpers. With 8 processors, 7
    // is clamped to 3.
    const auto processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(processors - 1, 0, kMaxAutomaticHelpers);
}

DecodeAhead::DecodeAhead(StoreWalk walk, const PosixFileOps& ops, int helperThreads)
    : m_walk(std::move(walk)), m_ownDecoder(ops) {
    for (int i = 0; i < helperThreads; ++i) {
        try {
            m_helpers.emplace_back([this, ops] { RunHelper(ops); });
        } catch (const std::system_error&) {
            break; // fewer helpers only make it slower
        }
    }
}

DecodeAhead::~DecodeAhead() {
    {
        // A helper holds the mutex from its check of m_stopping until it waits, so setting the
        // flag under the same mutex means that it cannot miss the wake-up and block the join.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_helperWake.notify_all();
    for (auto& helper : m_helpers)
        helper.join();
}

bool DecodeAhead::AddJob() {
    if (m_walkDone)
        return false;
    Job job;
    if (!m_walk.Next(job.path, job.readOnly)) {
        m_walkDone = true;
        return false;
    }
    m_jobs.push_back(std::move(job));
    return true;
}

DecodeAhead::Job* DecodeAhead::TakeWaitingJob() {
    for (auto& job : m_jobs) {
        if (job.state == Job::State::Waiting)
            return &job;
    }
    if (m_jobs.size() < kFilesAhead && AddJob())
        return &m_jobs.back();
    return nullptr;
}

// The job stays valid without the lock: a deque keeps references to its other elements when one is
// added at the back or removed at the front, and a Taken job is not removed.
void DecodeAhead::DecodeUnlocked(std::unique_lock<std::mutex>& lock, Job& job,
                                 CertFileDecoder& decoder) {
    job.state = Job::State::Taken;
    lock.unlock();
    decoder.Decode(job.path, job.readOnly, m_stopping, job.certificates);
    lock.lock();
    job.state = Job::State::Done;
    if (m_callerWaits)
        m_callerWake.notify_one();
}

void DecodeAhead::RunHelper(const PosixFileOps& ops) {
    CertFileDecoder decoder(ops);
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (Job* job = TakeWaitingJob()) {
            DecodeUnlocked(lock, *job, decoder);
            continue;
        }
        ++m_idleHelpers;
        m_helperWake.wait(lock);
        --m_idleHelpers;
    }
}

bool DecodeAhead::NextFile(std::vector<StoreCertificate>& certificates) {
    std::unique_lock lock(m_mutex);
    while (true) {
        if (m_jobs.empty() && !AddJob())
            return false;
        Job& next = m_jobs.front();
        switch (next.state) {
        case Job::State::Done:
            certificates = std::move(next.certificates);
            m_jobs.pop_front();
            // Helpers that ran out of room wake when half the window is free, to read on
            // in a stretch rather than one file per wake-up.
            if (m_idleHelpers > 0 && m_jobs.size() <= kFilesAhead / 2)
                m_helperWake.notify_all();
            return true;
        case Job::State::Waiting:
            DecodeUnlocked(lock, next, m_ownDecoder);
            break;
        case Job::State::Taken:
            // A helper decodes the next file: decoding one further ahead meanwhile beats
            // a wake-up per file, which costs about as much as decoding one.
            if (Job* later = TakeWaitingJob()) {
                DecodeUnlocked(lock, *later, m_ownDecoder);
                break;
            }
            m_callerWaits = true;
            // The loop looks at the front job again after any wake-up, since the notice may
            // concern a job further back or be spurious.
            m_callerWake.wait(lock);
            m_callerWaits = false;
            break;
        }
    }
}

} // namespace brackenfold
