#pragma once

#include "certstore/StoreServices.h"
#include "certstore/posix/CertFileDecoder.h"
#include "certstore/posix/PosixFileOps.h"
#include "certstore/posix/StoreWalk.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace brackenfold {

// Hands out a store's files decoded, in walk order, while helper threads decode the files
// that follow. The caller's own thread decodes too: whenever the next file is not yet
// taken, it decodes that one itself, so with no helper this is a plain sequential read.
// At most kFilesAhead files wait decoded, so memory stays bounded on any store.
class DecodeAhead {
public:
    static constexpr std::size_t kFilesAhead = 16;

    DecodeAhead(StoreWalk walk, const PosixFileOps& ops, int helperThreads);
    // Stops the helpers at their next certificate and waits for them.
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Replaces certificates with those of the next file; false after the last file.
    [[nodiscard]] bool NextFile(std::vector<StoreCertificate>& certificates);

private:
    struct Job {
        enum class State { Waiting, Taken, Done };
        std::string path;
        bool readOnly = false;
        State state = State::Waiting;
        std::vector<StoreCertificate> certificates;
    };

    void RunHelper(const PosixFileOps& ops);
    // Both under m_mutex.
    [[nodiscard]] bool AddJob();
    [[nodiscard]] Job* TakeWaitingJob();
    void DecodeUnlocked(std::unique_lock<std::mutex>& lock, Job& job, CertFileDecoder& decoder);

    std::mutex m_mutex;
    // Separate wake-ups, given only to a side that waits: a store of many small files
    // would otherwise spend its time switching threads.
    std::condition_variable m_helperWake;
    std::condition_variable m_callerWake;
    int m_idleHelpers = 0;
    bool m_callerWaits = false;
    std::deque<Job> m_jobs; // in walk order; the front is the next file handed out
    StoreWalk m_walk;
    bool m_walkDone = false;
    std::atomic<bool> m_stopping{false};
    CertFileDecoder m_ownDecoder;
    std::vector<std::thread> m_helpers;
};

// Helper threads for a store's scan: one less than the processors, at most three, so a
// machine with one processor reads sequentially. configured > 0 overrides it.
[[nodiscard]] int DecodeHelperThreads(int configured);

} // namespace brackenfold
