#pragma once

#include "update/HttpTransport.h"
#include "update/HttpTransportLimits.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace brackenfold {

// The transport over WinHTTP, in its synchronous mode, with the limits of the libcurl
// transport. A blocking call ends when the session's cancel flag rises or the request runs
// past its whole-request limit: a watching thread then closes the request's handle, which
// is how WinHTTP lets another thread end a synchronous call. Meant for one thread at a time
// besides that watcher.
class WinHttpTransport final : public HttpTransport {
public:
    // The most body bytes QueryDataAvailable reports at once. WinHTTP may report all it
    // has buffered, and the download leaves a chunk that would pass its cap unread: a
    // bounded chunk keeps the stored data close to the cap, as with libcurl.
    static constexpr std::uint32_t kLargestChunk = 16 * 1024;

    explicit WinHttpTransport(HttpTransportLimits limits = {});
    ~WinHttpTransport() override;
    WinHttpTransport(const WinHttpTransport&) = delete;
    WinHttpTransport& operator=(const WinHttpTransport&) = delete;

    HttpHandle OpenSession(std::string_view userAgent, const std::atomic<bool>& cancel) override;
    HttpHandle Connect(HttpHandle session, std::string_view host, std::uint16_t port) override;
    HttpHandle OpenRequest(HttpHandle connection, std::string_view verb,
                           std::string_view objectPath, bool refresh) override;
    bool SendRequest(HttpHandle request) override;
    bool ReceiveResponse(HttpHandle request) override;
    bool QueryDataAvailable(HttpHandle request, std::uint32_t& available) override;
    bool ReadData(HttpHandle request, std::span<char> buffer, std::uint32_t& bytesRead) override;
    bool CloseHandle(HttpHandle handle) override;
    std::string FailureReason(HttpHandle request) override;

private:
    enum class Kind { Session, Connection, Request };
    struct Object {
        Kind kind;
        void* internet; // the HINTERNET; null once the watcher has closed it
        const std::atomic<bool>* cancel;
        std::chrono::steady_clock::time_point deadline =
            std::chrono::steady_clock::time_point::max();
        unsigned long failure = 0; // the error of the last failed call
    };

    HttpHandle Add(Object object);
    // The handle's WinHTTP handle if it is of that kind and still open, else null.
    void* Internet(HttpHandle handle, Kind kind);
    bool Cancelled(const Object& object) const;
    // Records the calling thread's last error as the request's failure; returns false.
    bool Failed(HttpHandle request);
    void Watch();

    HttpTransportLimits m_limits;
    std::mutex m_mutex;
    // A plain condition variable and flag: stopping a jthread that waited on a
    // condition_variable_any through its stop token now and then hung (MinGW, under Wine).
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::uintptr_t m_lastHandle = 0;
    std::map<HttpHandle, Object> m_objects;
    std::thread m_watcher;
};

} // namespace brackenfold
