#pragma once

#include "certstore/StoreServices.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace brackenfold::test {

// What the window did with the stores a factory handed it, shared by every instance the
// factory makes. Once the test marks the window closed, any call that starts, or is still
// running, counts as a use after close.
class StoreWatch {
public:
    // The window has closed: true when no call is running at this moment.
    [[nodiscard]] bool MarkClosed();
    [[nodiscard]] int UsesAfterClose() const { return m_usesAfterClose; }
    [[nodiscard]] long Enumerated() const { return m_enumerated; }
    [[nodiscard]] bool WasDeleted(std::string_view store, int index) const;

    // Held for the length of every call into the stores.
    class Use {
    public:
        explicit Use(StoreWatch& watch);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        StoreWatch& m_watch;
    };

private:
    friend class WatchedStore;
    std::atomic<bool> m_closed{false};
    std::atomic<int> m_running{0};
    std::atomic<int> m_usesAfterClose{0};
    std::atomic<long> m_enumerated{0};
    mutable std::mutex m_mutex;
    std::set<std::pair<std::string, int>> m_deleted;
};

// Seven large stores that hand out their certificates slowly, so that a scan is still
// running whenever the window closes. Deletions succeed and are recorded in the watch.
class WatchedStoreServices final : public StoreServices {
public:
    WatchedStoreServices(std::shared_ptr<StoreWatch> watch, int certificatesPerStore,
                         std::chrono::microseconds delayPerCertificate)
        : m_watch(std::move(watch)), m_count(certificatesPerStore), m_delay(delayPerCertificate) {}

    std::unique_ptr<CertStore> OpenSystemStore(std::string_view systemName) override;

private:
    std::shared_ptr<StoreWatch> m_watch;
    int m_count;
    std::chrono::microseconds m_delay;
};

} // namespace brackenfold::test
