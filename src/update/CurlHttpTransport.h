#pragma once

#include "update/HttpTransport.h"
#include "update/HttpTransportLimits.h"

#include <map>
#include <memory>
#include <string>
#include <variant>

namespace brackenfold {

class CurlRequest;

// The transport over libcurl. Sessions and connections only hold settings; the network is
// touched from SendRequest on. Proxies come from the environment, as libcurl takes them by
// default. Meant for one thread at a time.
class CurlHttpTransport final : public HttpTransport {
public:
    explicit CurlHttpTransport(HttpTransportLimits limits = {});
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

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
    struct Session {
        std::string userAgent;
        const std::atomic<bool>* cancel;
    };
    struct Connection {
        Session session;
        std::string origin; // "http://host:port"
    };
    using Object = std::variant<Session, Connection, std::unique_ptr<CurlRequest>>;

    HttpHandle Add(Object object);
    template <typename T> T* Find(HttpHandle handle);
    CurlRequest* FindRequest(HttpHandle handle);

    HttpTransportLimits m_limits;
    std::uintptr_t m_lastHandle = 0;
    std::map<HttpHandle, Object> m_objects;
};

} // namespace brackenfold
