/*
 * Plays an HTTP connection from a script and records what the caller did. Apart from closing, each
 * call goes through Step, which logs it, counts it and decides whether it succeeds; the open
 * handles are kept in a list that the open calls extend and closing shrinks. Arguments are
 * recorded before that decision, so a test can read them even after a failed call. The body moves
 * forward by turns: a query steps to the next chunk, a read uses up the current one.
 */
#include "fakes/FakeHttpTransport.h"

#include <algorithm>
#include <cstring>

namespace brackenfold::test {

namespace {

constexpr HttpHandle kSession = static_cast<HttpHandle>(11);
constexpr HttpHandle kConnection = static_cast<HttpHandle>(22);
constexpr HttpHandle kRequest = static_cast<HttpHandle>(33);

std::string HandleName(HttpHandle handle) {
    if (handle == kSession)
        return "session";
    if (handle == kConnection)
        return "connection";
    return handle == kRequest ? "request" : "unknown handle";
}

} // namespace

bool FakeHttpTransport::Step(HttpStep step, std::string entry, HttpHandle handle,
                             HttpHandle expected) {
    // A handle that was closed is as wrong as one of another kind. OpenSession has no handle to
    // pass, so it is exempt here and in the result.
    const bool wrongHandle =
        handle != expected || std::find(m_open.begin(), m_open.end(), handle) == m_open.end();
    if (wrongHandle && step != HttpStep::OpenSession)
        entry += " (wrong handle)";
    log.push_back(std::move(entry));
    // The count before this call, so failOnCall 1 with failAt Read fails the second read. Calls
    // with a wrong handle count too.
    const int call = m_calls[static_cast<int>(step)]++;
    const bool fails = failAt == step && failOnCall == call;
    return !fails && (step == HttpStep::OpenSession || !wrongHandle);
}

// Zero both for a used-up chunk and past the last one.
std::size_t FakeHttpTransport::Remaining() const {
    return m_chunk < chunks.size() ? chunks[m_chunk].size() - m_offset : 0;
}

HttpHandle FakeHttpTransport::OpenSession(std::string_view agent,
                                          const std::atomic<bool>& cancelFlag) {
    userAgent = agent;
    // Only the address is kept, so it is valid as long as the caller's flag lives.
    cancel = &cancelFlag;
    if (!Step(HttpStep::OpenSession, "OpenSession", HttpHandle::None, HttpHandle::None))
        return HttpHandle::None;
    m_open.push_back(kSession);
    return kSession;
}

HttpHandle FakeHttpTransport::Connect(HttpHandle session, std::string_view hostName,
                                      std::uint16_t portNumber) {
    host = hostName;
    port = portNumber;
    if (!Step(HttpStep::Connect, "Connect", session, kSession))
        return HttpHandle::None;
    m_open.push_back(kConnection);
    return kConnection;
}

HttpHandle FakeHttpTransport::OpenRequest(HttpHandle connection, std::string_view verbText,
                                          std::string_view path, bool refreshRequest) {
    verb = verbText;
    objectPath = path;
    refresh = refreshRequest;
    if (!Step(HttpStep::OpenRequest, "OpenRequest", connection, kConnection))
        return HttpHandle::None;
    m_open.push_back(kRequest);
    return kRequest;
}

bool FakeHttpTransport::SendRequest(HttpHandle request) {
    return Step(HttpStep::Send, "Send", request, kRequest);
}

bool FakeHttpTransport::ReceiveResponse(HttpHandle request) {
    return Step(HttpStep::Receive, "Receive", request, kRequest);
}

bool FakeHttpTransport::QueryDataAvailable(HttpHandle request, std::uint32_t& available) {
    // With chunks of 5 and 2 bytes read in full, the queries report 5, 2 and then 0. Empty chunks
    // are skipped, so a successful 0 means the end of the body.
    available = 0;
    // An exhausted chunk gives way to the next one, as a new arrival would.
    while (m_chunk < chunks.size() && Remaining() == 0) {
        ++m_chunk;
        m_offset = 0;
    }
    if (!Step(HttpStep::Query, "Query " + std::to_string(Remaining()), request, kRequest))
        return false;
    available = static_cast<std::uint32_t>(Remaining());
    return true;
}

bool FakeHttpTransport::ReadData(HttpHandle request, std::span<char> buffer,
                                 std::uint32_t& bytesRead) {
    bytesRead = 0;
    // A read never crosses into the next chunk. Buffer 8, 5 bytes left and maxRead 3 log "Read 8
    // -> 3" and leave 2.
    const std::size_t count = std::min({buffer.size(), Remaining(), std::size_t{maxRead}});
    if (!Step(HttpStep::Read,
              "Read " + std::to_string(buffer.size()) + " -> " + std::to_string(count), request,
              kRequest))
        return false;
    // Past the last chunk the count is 0 and there is no chunk to index.
    if (count > 0)
        std::memcpy(buffer.data(), chunks[m_chunk].data() + m_offset, count);
    // Reached only on success, so a failed read uses up nothing.
    m_offset += count;
    bytesRead = static_cast<std::uint32_t>(count);
    return true;
}

bool FakeHttpTransport::CloseHandle(HttpHandle handle) {
    const auto it = std::find(m_open.begin(), m_open.end(), handle);
    const bool wasOpen = it != m_open.end();
    log.push_back("Close " + HandleName(handle) + (wasOpen ? "" : " (not open)"));
    // Removed even when the script makes this close fail, so a second close is logged as not open.
    if (wasOpen)
        m_open.erase(it);
    const int call = m_calls[static_cast<int>(HttpStep::Close)]++;
    return wasOpen && !(failAt == HttpStep::Close && failOnCall == call);
}

} // namespace brackenfold::test
