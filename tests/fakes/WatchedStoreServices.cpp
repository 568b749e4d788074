/*
 * Generates stores of numbered certificates and watches how they are used, so a test can tell
 * whether a call was running at, or began after, the moment it declared them closed. Opening,
 * enumerating and deleting each hold a Use for their whole length. Stores share the watch, which
 * also remembers deletions, so a reopened store leaves out what was deleted before.
 */
#include "fakes/WatchedStoreServices.h"

#include "fakes/FakeStoreServices.h"

#include <thread>

namespace brackenfold::test {

namespace {

constexpr FileTime kYear = 365LL * 86400 * kTicksPerSecond;

} // namespace

// True when no call was under way at that moment.
bool StoreWatch::MarkClosed() {
    // In this order against Use: a call either shows as running here or sees the flag.
    m_closed = true;
    return m_running == 0;
}

bool StoreWatch::WasDeleted(std::string_view store, int index) const {
    const std::lock_guard lock(m_mutex);
    return m_deleted.count({std::string(store), index}) > 0;
}

StoreWatch::Use::Use(StoreWatch& watch) : m_watch(watch) {
    // Counted as running before the flag is read, the mirror image of MarkClosed.
    ++m_watch.m_running;
    if (m_watch.m_closed)
        ++m_watch.m_usesAfterClose;
}

StoreWatch::Use::~Use() {
    --m_watch.m_running;
}

class WatchedStore final : public CertStore {
public:
    WatchedStore(std::shared_ptr<StoreWatch> watch, std::string name, int count,
                 std::chrono::microseconds delay)
        : m_watch(std::move(watch)), m_name(std::move(name)), m_count(count), m_delay(delay),
          m_now(CurrentFileTime()) {}

    bool EnumNext(StoreCertificate& out) override {
        const StoreWatch::Use use(*m_watch);
        // Slept inside the Use, so a slow call shows as running.
        std::this_thread::sleep_for(m_delay);
        while (m_next < m_count && m_watch->WasDeleted(m_name, m_next))
            ++m_next;
        if (m_next >= m_count)
            return false;
        out = Make(m_next++);
        ++m_watch->m_enumerated;
        return true;
    }

    DeleteResult Delete(const StoreCertificate& certificate) override {
        const StoreWatch::Use use(*m_watch);
        // Make passes the index as the tag, which comes back as the offset.
        const auto index = static_cast<int>(certificate.location.offset);
        const std::lock_guard lock(m_watch->m_mutex);
        // The insert succeeds once per index, so a second deletion finds nothing.
        return m_watch->m_deleted.insert({m_name, index}).second ? DeleteResult::Deleted
                                                                 : DeleteResult::NotFound;
    }

private:
    StoreCertificate Make(int index) const {
        // Indexes 0, 3, 6 and so on expired half a year ago; the others have half a year left.
        StoreCertificate certificate = MakeFakeCertificate(
            m_name + " certificate " + std::to_string(index), "Issuer", m_now - kYear,
            m_now + (index % 3 == 0 ? -1 : 1) * kYear / 2, index);
        // Adds bits 16 to 23 of the index, then the name's length and first letter, so "CA" and
        // "ROOT" differ at the same index. The name must not be empty.
        certificate.fingerprint[2] = static_cast<std::uint8_t>(index >> 16);
        certificate.fingerprint[3] = static_cast<std::uint8_t>(m_name.size());
        certificate.fingerprint[4] = static_cast<std::uint8_t>(m_name.front());
        return certificate;
    }

    std::shared_ptr<StoreWatch> m_watch;
    std::string m_name;
    int m_count;
    std::chrono::microseconds m_delay;
    FileTime m_now;
    int m_next = 0;
};

// Opens a store under whatever name is given, starting at index 0.
std::unique_ptr<CertStore> WatchedStoreServices::OpenSystemStore(std::string_view systemName) {
    const StoreWatch::Use use(*m_watch);
    return std::make_unique<WatchedStore>(m_watch, std::string(systemName), m_count, m_delay);
}

} // namespace brackenfold::test
