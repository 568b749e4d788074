/*
 * Implements the HTTP transport over libcurl as numbered handles kept in one map. Calls build on
 * each other: a session gives a connection, a connection gives a request, and the request is then
 * sent, received and read through CurlRequest. Every step looks its handle up first, so an unknown
 * handle, or one of the wrong kind, makes the call fail without reaching libcurl.
 */
#include "update/CurlHttpTransport.h"

#include "update/CurlRequest.h"
#include "update/RequestTarget.h"

#include <curl/curl.h>

namespace brackenfold {

namespace {

constexpr std::string_view kOnlyVerb = "GET";

// Once per process, before the first handle: libcurl's global set-up is not safe to race.
void InitCurlOnce() {
    // One thread initialises a function-local static while others wait, so transports made at the
    // same time on several threads do not race here.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    static_cast<void>(initialised);
}

} // namespace

CurlHttpTransport::CurlHttpTransport(HttpTransportLimits limits) : m_limits(limits) {
    InitCurlOnce();
}

CurlHttpTransport::~CurlHttpTransport() = default;

// Numbers only count up, and CloseHandle gives none back, so a closed handle does not come to name
// a newer object.
HttpHandle CurlHttpTransport::Add(Object object) {
    const auto handle = static_cast<HttpHandle>(++m_lastHandle);
    m_objects.emplace(handle, std::move(object));
    return handle;
}

template <typename T> T* CurlHttpTransport::Find(HttpHandle handle) {
    const auto it = m_objects.find(handle);
    // get_if gives null when the object is of another kind, so a session handle passed where a
    // request is expected is treated like an unknown one.
    return it == m_objects.end() ? nullptr : std::get_if<T>(&it->second);
}

CurlRequest* CurlHttpTransport::FindRequest(HttpHandle handle) {
    auto* request = Find<std::unique_ptr<CurlRequest>>(handle);
    return request ? request->get() : nullptr;
}

HttpHandle CurlHttpTransport::OpenSession(std::string_view userAgent,
                                          const std::atomic<bool>& cancel) {
    // Only the flag's address is kept: the caller's flag must outlive the session and the requests
    // opened under it.
    return Add(Session{std::string(userAgent), &cancel});
}

HttpHandle CurlHttpTransport::Connect(HttpHandle session, std::string_view host,
                                      std::uint16_t port) {
    const Session* owner = Find<Session>(session);
    if (!owner || !IsPlainHost(host) || port == 0)
        return HttpHandle::None;
    const bool ipv6 = host.find(':') != std::string_view::npos;
    std::string origin = "http://";
    origin += ipv6 ? "[" + std::string(host) + "]" : std::string(host);
    origin += ":" + std::to_string(port);
    return Add(Connection{*owner, std::move(origin)});
}

HttpHandle CurlHttpTransport::OpenRequest(HttpHandle connection, std::string_view verb,
                                          std::string_view objectPath, bool refresh) {
    const Connection* owner = Find<Connection>(connection);
    // A GET without a body is all the version check needs.
    if (!owner || verb != kOnlyVerb || !IsPlainPath(objectPath))
        return HttpHandle::None;
    // The connection brings the origin, user agent and cancel flag, the transport its limits; just
    // the path and refresh belong to this request.
    CurlRequest::Settings settings;
    settings.url = owner->origin + std::string(objectPath);
    settings.userAgent = owner->session.userAgent;
    settings.refresh = refresh;
    settings.cancel = owner->session.cancel;
    settings.limits = m_limits;
    auto request = CurlRequest::Create(settings);
    // A request that could not be set up is not stored, so there is no handle to close.
    if (!request)
        return HttpHandle::None;
    return Add(std::move(request));
}

bool CurlHttpTransport::SendRequest(HttpHandle request) {
    CurlRequest* found = FindRequest(request);
    return found && found->Send();
}

bool CurlHttpTransport::ReceiveResponse(HttpHandle request) {
    CurlRequest* found = FindRequest(request);
    return found && found->Receive();
}

bool CurlHttpTransport::QueryDataAvailable(HttpHandle request, std::uint32_t& available) {
    // Cleared before the lookup, so the caller reads 0 rather than an old count when the handle is
    // not a request.
    available = 0;
    CurlRequest* found = FindRequest(request);
    return found && found->QueryAvailable(available);
}

bool CurlHttpTransport::ReadData(HttpHandle request, std::span<char> buffer,
                                 std::uint32_t& bytesRead) {
    bytesRead = 0;
    CurlRequest* found = FindRequest(request);
    return found && found->Read(buffer, bytesRead);
}

// Empty for a handle that is not a request. Ask before closing the request, since its text goes
// with it.
std::string CurlHttpTransport::FailureReason(HttpHandle request) {
    const CurlRequest* found = FindRequest(request);
    return found ? found->FailureText() : std::string();
}

bool CurlHttpTransport::CloseHandle(HttpHandle handle) {
    // Erasing destroys the object, and with a request its CurlRequest. Closing the same handle
    // twice returns false the second time.
    return m_objects.erase(handle) > 0;
}

} // namespace brackenfold
