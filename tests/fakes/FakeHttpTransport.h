#pragma once

#include "update/HttpTransport.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brackenfold::test {

enum class HttpStep { OpenSession, Connect, OpenRequest, Send, Receive, Query, Read, Close };

// A scripted transport. The body arrives in the given chunks: a query reports what is left
// of the current chunk, and a read takes at most maxRead bytes of it. Every call is logged
// ("Query 5", "Read 5 -> 3", "Close request"), so tests can check order and handles.
class FakeHttpTransport final : public HttpTransport {
public:
    std::vector<std::string> chunks;
    std::uint32_t maxRead = std::numeric_limits<std::uint32_t>::max();
    // The step that fails, and on which of its calls (0 = the first).
    std::optional<HttpStep> failAt;
    int failOnCall = 0;

    std::vector<std::string> log;
    std::string userAgent;
    std::string host;
    std::uint16_t port = 0;
    std::string verb;
    std::string objectPath;
    bool refresh = false;
    const std::atomic<bool>* cancel = nullptr;

    HttpHandle OpenSession(std::string_view agent, const std::atomic<bool>& cancelFlag) override;
    HttpHandle Connect(HttpHandle session, std::string_view hostName,
                       std::uint16_t portNumber) override;
    HttpHandle OpenRequest(HttpHandle connection, std::string_view verbText, std::string_view path,
                           bool refreshRequest) override;
    bool SendRequest(HttpHandle request) override;
    bool ReceiveResponse(HttpHandle request) override;
    bool QueryDataAvailable(HttpHandle request, std::uint32_t& available) override;
    bool ReadData(HttpHandle request, std::span<char> buffer, std::uint32_t& bytesRead) override;
    bool CloseHandle(HttpHandle handle) override;

private:
    // Logs the call; false when this call is the one that fails, or its handle is wrong.
    bool Step(HttpStep step, std::string entry, HttpHandle handle, HttpHandle expected);
    std::size_t Remaining() const;

    int m_calls[8] = {};
    std::size_t m_chunk = 0;  // the current chunk
    std::size_t m_offset = 0; // bytes of it already read
    std::vector<HttpHandle> m_open;
};

} // namespace brackenfold::test
