#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brackenfold {

// An opaque handle of one transport object; HttpHandle::None stands for a failed open.
enum class HttpHandle : std::uintptr_t { None = 0 };

// A blocking HTTP client reduced to the steps the version download takes, in the order it
// takes them. The download owns the handle bookkeeping, so a backend only has to keep its
// promises per call: a handle it hands out stays valid until CloseHandle, whatever else
// has been closed before.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // Every blocking call of the session's requests ends soon after cancel becomes true,
    // and fails then. The flag must outlive the session and all its requests.
    [[nodiscard]] virtual HttpHandle OpenSession(std::string_view userAgent,
                                                 const std::atomic<bool>& cancel) = 0;
    [[nodiscard]] virtual HttpHandle Connect(HttpHandle session, std::string_view host,
                                             std::uint16_t port) = 0;
    // A refresh request asks caches and proxies for a fresh copy (no-cache headers).
    [[nodiscard]] virtual HttpHandle OpenRequest(HttpHandle connection, std::string_view verb,
                                                 std::string_view objectPath, bool refresh) = 0;
    [[nodiscard]] virtual bool SendRequest(HttpHandle request) = 0;
    // True once a response has begun to arrive.
    [[nodiscard]] virtual bool ReceiveResponse(HttpHandle request) = 0;
    // How many body bytes can be read now without waiting; 0 at the end of the body.
    [[nodiscard]] virtual bool QueryDataAvailable(HttpHandle request, std::uint32_t& available) = 0;
    // Reads at most buffer.size() bytes; bytesRead may be fewer than asked.
    [[nodiscard]] virtual bool ReadData(HttpHandle request, std::span<char> buffer,
                                        std::uint32_t& bytesRead) = 0;
    // False for a handle that is not open; callers have nothing to do about it.
    virtual bool CloseHandle(HttpHandle handle) = 0;
    // Why a request's send or receive failed, in a few words for the user; empty when the
    // backend cannot tell.
    [[nodiscard]] virtual std::string FailureReason(HttpHandle /*request*/) { return {}; }
};

} // namespace brackenfold
