/*
 * Carries HTTP requests over WinHTTP's blocking calls and makes them interruptible. Sessions,
 * connections and requests sit in one map under numbered handles, and a connection or request
 * takes over the cancel flag of its parent. Connect, OpenRequest and the send and read calls go
 * through Internet, which refuses a handle of the wrong kind, a cancelled one or one past its
 * deadline. A watcher thread shares the map under m_mutex and closes requests that must end;
 * Failed then records why, for FailureReason to put into words. The order is session, connection,
 * request, send, receive, then query and read in turn.
 */
#include "update/WinHttpTransport.h"

#include "common/WideText.h"
#include "update/RequestTarget.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <climits>

namespace brackenfold {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kOnlyVerb = "GET";
constexpr DWORD kMaxRedirects = 10;
// How often the watcher looks at the cancel flags and the deadlines.
constexpr auto kWatchInterval = 20ms;

// WinHTTP takes a timeout of 0 as no limit at all, so a limit of 0 or less becomes 1 ms. One above
// INT_MAX is cut to INT_MAX instead of wrapping to a negative number.
int Milliseconds(std::chrono::milliseconds limit) {
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(limit.count(), 1, INT_MAX));
}

std::string ReasonFor(DWORD error) {
    switch (error) {
    case ERROR_WINHTTP_TIMEOUT:
        return "the server did not answer in time";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        return "the host name could not be resolved";
    case ERROR_WINHTTP_CANNOT_CONNECT:
        return "the connection was refused";
    case ERROR_WINHTTP_CONNECTION_ERROR:
        return "the connection was reset";
    // Both codes can follow from the watcher closing the handle: the first for a call that was
    // waiting on it, the second for a call that reached WinHTTP just after.
    case ERROR_WINHTTP_OPERATION_CANCELLED:
    case ERROR_INVALID_HANDLE:
        return "the request was cancelled or ran out of time";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
        return "the server's answer was not HTTP";
    case ERROR_WINHTTP_REDIRECT_FAILED:
        return "a redirection failed";
    // No failure was recorded. The empty text lets the caller put in words of its own.
    case 0:
        return {};
    default:
        return "WinHTTP error " + std::to_string(error);
    }
}

} // namespace

// The thread starts inside the initialiser list. m_watcher is declared last in the class, so the
// mutex, the flag and the map exist before Watch touches them; keep it last.
WinHttpTransport::WinHttpTransport(HttpTransportLimits limits)
    : m_limits(limits), m_watcher([this] { Watch(); }) {}

WinHttpTransport::~WinHttpTransport() {
    {
        // Setting the flag under the mutex means the watcher cannot miss it between testing
        // m_stopping and starting to wait.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_watcher.join();
    // With the watcher joined, nothing else uses the map, so no lock is needed. Entries whose
    // handle the watcher closed hold null and are skipped.
    for (auto& [handle, object] : m_objects) {
        if (object.internet)
            WinHttpCloseHandle(object.internet);
    }
}

// Numbers start at 1 and are not used again, so a handle that was closed does not come to mean a
// later object.
HttpHandle WinHttpTransport::Add(Object object) {
    std::lock_guard lock(m_mutex);
    const auto handle = static_cast<HttpHandle>(++m_lastHandle);
    m_objects.emplace(handle, object);
    return handle;
}

void* WinHttpTransport::Internet(HttpHandle handle, Kind kind) {
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(handle);
    if (it == m_objects.end() || it->second.kind != kind || Cancelled(it->second))
        return nullptr;
    return it->second.internet;
}

// Reads the deadline, so the caller must hold m_mutex. The deadline stays at the maximum until
// SendRequest sets it, which leaves the flag alone to decide for sessions, connections and unsent
// requests.
bool WinHttpTransport::Cancelled(const Object& object) const {
    return object.cancel->load() || std::chrono::steady_clock::now() > object.deadline;
}

bool WinHttpTransport::Failed(HttpHandle request) {
    // Read before anything else, since locking or searching the map could change the thread's last
    // error.
    const DWORD error = GetLastError();
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(request);
    // When the watcher has closed the handle or Internet refused it as cancelled, the last error
    // may be unrelated, so the cancellation code is stored in its place.
    if (it != m_objects.end())
        it->second.failure = it->second.internet && !Cancelled(it->second)
                                 ? error
                                 : ERROR_WINHTTP_OPERATION_CANCELLED;
    return false;
}

// Closing a request's handle ends the synchronous call that waits on it, in the owner's
// thread, with an error.
void WinHttpTransport::Watch() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // The wait releases the mutex, so the owner's thread can use the map between two looks. A
        // raised flag is noticed after about 20 ms.
        m_wake.wait_for(lock, kWatchInterval);
        for (auto& [handle, object] : m_objects) {
            if (object.kind == Kind::Request && object.internet && Cancelled(object)) {
                WinHttpCloseHandle(object.internet);
                // Null keeps CloseHandle and the destructor from closing the same handle twice.
                // The entry itself stays, so that the owner can still ask for the failure reason.
                object.internet = nullptr;
            }
        }
    }
}

HttpHandle WinHttpTransport::OpenSession(std::string_view userAgent,
                                         const std::atomic<bool>& cancel) {
    HINTERNET session =
        WinHttpOpen(Utf8ToWide(userAgent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        return HttpHandle::None;
    const int connect = Milliseconds(m_limits.connectTimeout);
    const int idle = Milliseconds(m_limits.idleTimeout);
    // The four limits are for name lookup, connecting, sending and receiving, in that order.
    // Lookup and connecting each get the whole connect limit.
    if (!WinHttpSetTimeouts(session, connect, connect, idle, idle)) {
        WinHttpCloseHandle(session);
        return HttpHandle::None;
    }
    // Ten is WinHTTP's own default; said here for the parity with libcurl, where it is a
    // setting. Not every WinHTTP takes the option on a session, which is no failure.
    DWORD redirects = kMaxRedirects;
    WinHttpSetOption(session, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                     sizeof(redirects));
    // Only the flag's address is kept, and the watcher reads through it, so the flag must outlive
    // the requests opened under this session.
    return Add({Kind::Session, session, &cancel});
}

HttpHandle WinHttpTransport::Connect(HttpHandle session, std::string_view host,
                                     std::uint16_t port) {
    HINTERNET owner = Internet(session, Kind::Session);
    // WinHTTP would read port 0 as the default port, so it is refused here. WinHttpConnect sends
    // nothing yet; an unreachable host shows up only when the request is sent.
    if (!owner || !IsPlainHost(host) || port == 0)
        return HttpHandle::None;
    HINTERNET connection = WinHttpConnect(owner, Utf8ToWide(host).c_str(), port, 0);
    if (!connection)
        return HttpHandle::None;
    const std::atomic<bool>* cancel = nullptr;
    {
        std::lock_guard lock(m_mutex);
        cancel = m_objects.at(session).cancel;
    }
    return Add({Kind::Connection, connection, cancel});
}

HttpHandle WinHttpTransport::OpenRequest(HttpHandle connection, std::string_view verb,
                                         std::string_view objectPath, bool refresh) {
    HINTERNET owner = Internet(connection, Kind::Connection);
    // A GET without a body is all the version check needs.
    if (!owner || verb != kOnlyVerb || !IsPlainPath(objectPath))
        return HttpHandle::None;
    HINTERNET request = WinHttpOpenRequest(owner, L"GET", Utf8ToWide(objectPath).c_str(), nullptr,
                                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                           refresh ? WINHTTP_FLAG_REFRESH : 0);
    if (!request)
        return HttpHandle::None;
    // The wait for the response head has a limit of its own, 90 s unless set, which the
    // receive timeout does not shorten. The head is a few hundred bytes: it gets the idle
    // limit as a whole.
    DWORD headWait = static_cast<DWORD>(Milliseconds(m_limits.idleTimeout));
    if (!WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headWait,
                          sizeof(headWait))) {
        // The request is not in the map yet, so neither CloseHandle nor the destructor would ever
        // close it.
        WinHttpCloseHandle(request);
        return HttpHandle::None;
    }
    const std::atomic<bool>* cancel = nullptr;
    {
        std::lock_guard lock(m_mutex);
        cancel = m_objects.at(connection).cancel;
    }
    return Add({Kind::Request, request, cancel});
}

bool WinHttpTransport::SendRequest(HttpHandle request) {
    {
        // The clock starts before Internet looks at the deadline and covers everything up to the
        // last read. A body that trickles in, each read within the idle limit, still ends when the
        // total limit is over.
        std::lock_guard lock(m_mutex);
        const auto it = m_objects.find(request);
        if (it != m_objects.end() && it->second.kind == Kind::Request)
            it->second.deadline = std::chrono::steady_clock::now() + m_limits.totalTimeout;
    }
    HINTERNET internet = Internet(request, Kind::Request);
    if (!internet)
        return Failed(request);
    return WinHttpSendRequest(internet, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                              0, 0, 0) ||
           Failed(request);
}

bool WinHttpTransport::ReceiveResponse(HttpHandle request) {
    HINTERNET internet = Internet(request, Kind::Request);
    if (!internet)
        return Failed(request);
    return WinHttpReceiveResponse(internet, nullptr) || Failed(request);
}

bool WinHttpTransport::QueryDataAvailable(HttpHandle request, std::uint32_t& available) {
    available = 0;
    HINTERNET internet = Internet(request, Kind::Request);
    DWORD count = 0;
    if (!internet || !WinHttpQueryDataAvailable(internet, &count))
        return Failed(request);
    // With 40,000 bytes buffered and no more coming, successive calls report 16,384, 16,384 and
    // 7,232 as the caller reads them. A result of true with 0 available means the body has ended.
    available = std::min<DWORD>(count, kLargestChunk);
    return true;
}

bool WinHttpTransport::ReadData(HttpHandle request, std::span<char> buffer,
                                std::uint32_t& bytesRead) {
    bytesRead = 0;
    HINTERNET internet = Internet(request, Kind::Request);
    const auto size = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), MAXDWORD));
    DWORD read = 0;
    if (!internet || !WinHttpReadData(internet, buffer.data(), size, &read))
        return Failed(request);
    bytesRead = read;
    return true;
}

std::string WinHttpTransport::FailureReason(HttpHandle request) {
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(request);
    return it == m_objects.end() ? std::string() : ReasonFor(it->second.failure);
}

// Holding the lock keeps the watcher from closing the same handle meanwhile. The recorded failure
// goes with the entry, so FailureReason has to be asked first. An unknown or already closed handle
// gives false.
bool WinHttpTransport::CloseHandle(HttpHandle handle) {
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(handle);
    if (it == m_objects.end())
        return false;
    if (it->second.internet)
        WinHttpCloseHandle(it->second.internet);
    m_objects.erase(it);
    return true;
}

} // namespace brackenfold
