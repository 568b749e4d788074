#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace brackenfold::test {

// One accepted connection, as a handler sees it after the request head has arrived.
class TestConnection {
public:
    TestConnection(int fd, int stopFd, std::string head);

    const std::string& Head() const { return m_head; }
    // The target of the request line ("/product_versions.xml").
    std::string Target() const;
    // Sends everything unless the client has gone or the server stops.
    bool Send(std::string_view bytes);
    // Closes with a TCP reset instead of an orderly close.
    void Reset();
    // Waits until the server stops or the time is up; true when it stops.
    bool WaitForStop(std::chrono::milliseconds limit) const;
    // Never answers: reads and drops whatever comes until the client goes away, the server
    // stops or the time is up, so that the next client is served once this one gave up.
    void IgnoreUntilClientLeaves(std::chrono::milliseconds limit);

private:
    int m_fd;
    int m_stopFd;
    std::string m_head;
};

// A one-connection-at-a-time HTTP server on 127.0.0.1 and an ephemeral port, on a thread
// of its own. Each connection's request head is recorded, then the handler answers it; the
// connection is closed when the handler returns.
class TestHttpServer {
public:
    using Handler = std::function<void(TestConnection&)>;

    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    std::uint16_t Port() const { return m_port; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> Heads() const;
    int Connections() const { return m_connections; }

private:
    void Run();
    void Serve(int fd);

    Handler m_handler;
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1}; // a connected socket pair: [1] wakes [0]
    std::uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_heads;
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// A complete response with Content-Length and "Connection: close".
std::string HttpResponse(int status, std::string_view body, std::string_view extraHeaders = {});
// Response headers announcing a chunked body; the chunks follow with ChunkedPiece.
std::string ChunkedHead();
std::string ChunkedPiece(std::string_view data); // an empty piece ends the body
// A port on 127.0.0.1 where nothing listens (bound once, then released).
std::uint16_t UnusedPort();
// Bytes that differ from offset to offset, so a misplaced chunk shows.
std::string PatternBytes(std::size_t size);

} // namespace brackenfold::test
