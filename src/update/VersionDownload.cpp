#include "update/VersionDownload.h"

#include <algorithm>
#include <span>

namespace brackenfold {

namespace {

// Closes its handle when it goes out of scope, so handles declared in opening order are
// closed in the reverse order on every path.
class ScopedHttpHandle {
public:
    ScopedHttpHandle(HttpTransport& transport, HttpHandle handle)
        : m_transport(transport), m_handle(handle) {}
    ~ScopedHttpHandle() {
        if (m_handle != HttpHandle::None)
            m_transport.CloseHandle(m_handle);
    }
    ScopedHttpHandle(const ScopedHttpHandle&) = delete;
    ScopedHttpHandle& operator=(const ScopedHttpHandle&) = delete;

    [[nodiscard]] HttpHandle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != HttpHandle::None; }

private:
    HttpTransport& m_transport;
    HttpHandle m_handle;
};

// Reads chunk after chunk while the next one still fits under the cap. Returns the number
// of bytes stored, however the body ended.
std::uint32_t ReadBody(HttpTransport& transport, HttpHandle request, VersionDataBuffer& buffer) {
    std::uint32_t total = 0;
    for (;;) {
        std::uint32_t available = 0;
        if (!transport.QueryDataAvailable(request, available) || available == 0)
            break;
        // A chunk that does not fit is left unread rather than cut: a partial chunk would
        // end the data at an arbitrary byte.
        if (available > kVersionDataCap - total)
            break;
        std::uint32_t bytesRead = 0;
        if (!transport.ReadData(request, std::span<char>(buffer).subspan(total, available),
                                bytesRead))
            break;
        total += std::min(bytesRead, available);
    }
    return total;
}

} // namespace

std::optional<std::string> GetVersionDataFromServer(HttpTransport& transport,
                                                    const UpdateHost& host,
                                                    const std::atomic<bool>& cancel,
                                                    VersionDataBuffer& buffer,
                                                    std::uint32_t& receivedCount) {
    const ScopedHttpHandle session(transport, transport.OpenSession(kVersionUserAgent, cancel));
    if (!session)
        return "the HTTP client could not start";
    const ScopedHttpHandle connection(transport,
                                      transport.Connect(session.Get(), host.host, host.port));
    if (!connection)
        return "the host cannot be used";
    const ScopedHttpHandle request(
        transport, transport.OpenRequest(connection.Get(), kVersionRequestVerb, kVersionDataPath,
                                         /*refresh=*/true));
    if (!request)
        return "the request could not be made";
    if (!transport.SendRequest(request.Get()) || !transport.ReceiveResponse(request.Get())) {
        std::string reason = transport.FailureReason(request.Get());
        return reason.empty() ? "no response came" : reason;
    }
    const std::uint32_t total = ReadBody(transport, request.Get(), buffer);
    buffer[total] = '\0';
    receivedCount = total;
    return std::nullopt;
}

} // namespace brackenfold
