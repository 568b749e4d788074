/*
 * Runs a small HTTP server on loopback whose answers are scripted by a handler. The constructor
 * opens a listening socket and a connected stop pair, then starts a thread that takes one
 * connection at a time, reads and records its request head and passes the connection to the
 * handler. Waits for a peer poll the stop pair as well, so one byte from the destructor ends them.
 * The free functions at the end build response text and test bodies.
 */
#include "TestHttpServer.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace brackenfold::test {

namespace {

constexpr std::size_t kMaxHead = 64 * 1024;
constexpr int kForever = -1;

// The few calls that differ between Winsock and POSIX sockets. Sockets are kept as int:
// Windows gives socket handles that fit in 32 bits.
#if defined(_WIN32)
constexpr int kNewSocketFlags = 0;
constexpr int kSendFlags = 0;
using pollfd = WSAPOLLFD;

struct Winsock {
    Winsock() {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};

int CloseSocket(int fd) {
    return ::closesocket(static_cast<SOCKET>(fd));
}
int Poll(pollfd* fds, unsigned long count, int timeoutMs) {
    return ::WSAPoll(fds, count, timeoutMs);
}
int Accept(int fd) {
    return static_cast<int>(::accept(static_cast<SOCKET>(fd), nullptr, nullptr));
}
bool WouldBlock() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}
#else
constexpr int kNewSocketFlags = SOCK_CLOEXEC;
// Sending to a peer that has closed gives an error instead of SIGPIPE, which would end the test
// program. MSG_DONTWAIT returns at once when the socket buffer is full, so Send goes back to
// polling and still sees a stop.
constexpr int kSendFlags = MSG_NOSIGNAL | MSG_DONTWAIT;

int CloseSocket(int fd) {
    return ::close(fd);
}
int Poll(pollfd* fds, unsigned long count, int timeoutMs) {
    return ::poll(fds, count, timeoutMs);
}
int Accept(int fd) {
    return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
}
bool WouldBlock() {
    return errno == EAGAIN || errno == EINTR;
}
#endif

int ListenOnLoopback(std::uint16_t& port) {
#if defined(_WIN32)
    static const Winsock started;
#endif
    const int fd = static_cast<int>(::socket(AF_INET, SOCK_STREAM | kNewSocketFlags, 0));
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        CloseSocket(fd);
        throw std::runtime_error("bind/listen");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Waits for fd to become ready for events, or for the stop pipe. False on stop.
bool WaitReady(int fd, short events, int stopFd, int timeoutMs) {
    pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        const int n = Poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // A timeout (n is 0) and a poll error give false too. When both descriptors are ready, the
        // stop wins.
        return n > 0 && !(fds[1].revents & POLLIN);
    }
}

std::string ReadHead(int fd, int stopFd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead) {
        if (!WaitReady(fd, POLLIN, stopFd, kForever))
            return {};
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // Body bytes that came along are dropped and the blank line is kept: after "GET / HTTP/1.1" it
    // is found at 14, so 18 characters remain.
    return head.substr(0, head.find("\r\n\r\n") + 4);
}

// A connected pair of loopback sockets: a byte sent on [1] wakes whoever polls [0]. A pipe
// would do on POSIX, but Windows cannot poll one.
void MakeStopPair(int (&pair)[2]) {
    std::uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    pair[1] = static_cast<int>(::socket(AF_INET, SOCK_STREAM | kNewSocketFlags, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (pair[1] < 0 ||
        ::connect(pair[1], reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        CloseSocket(listener);
        throw std::runtime_error("stop pair");
    }
    // The connect above can finish before this accept because the system completes the handshake
    // for a listening socket, so one thread can play both ends.
    pair[0] = Accept(listener);
    CloseSocket(listener);
    if (pair[0] < 0)
        throw std::runtime_error("stop pair");
}

} // namespace

TestConnection::TestConnection(int fd, int stopFd, std::string head)
    : m_fd(fd), m_stopFd(stopFd), m_head(std::move(head)) {}

std::string TestConnection::Target() const {
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so start is 4 and the target is the 2
    // characters "/a".
    const auto start = m_head.find(' ') + 1;
    return m_head.substr(start, m_head.find(' ', start) - start);
}

bool TestConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (!WaitReady(m_fd, POLLOUT, m_stopFd, kForever))
            return false;
        const auto n = ::send(m_fd, bytes.data(), static_cast<int>(bytes.size()), kSendFlags);
        if (n < 0 && WouldBlock())
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void TestConnection::Reset() {
    const linger hard{1, 0};
    // With a zero linger time, the close that follows the handler sends the reset.
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
}

bool TestConnection::WaitForStop(std::chrono::milliseconds limit) const {
    pollfd stop{m_stopFd, POLLIN, 0};
    return Poll(&stop, 1, static_cast<int>(limit.count())) > 0;
}

void TestConnection::IgnoreUntilClientLeaves(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    for (;;) {
        // Worked out anew on each round, so a client that keeps sending cannot extend the limit.
        // Time that has run out must return here, as poll takes a negative timeout as no limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitReady(m_fd, POLLIN, m_stopFd, static_cast<int>(left.count())))
            return;
        if (::recv(m_fd, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}

TestHttpServer::TestHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_listenFd = ListenOnLoopback(m_port);
    MakeStopPair(m_stopPipe);
    // Started last because Run uses the listening socket and the stop pair at once. Clients can
    // connect as soon as the constructor returns.
    m_thread = std::thread([this] { Run(); });
}

TestHttpServer::~TestHttpServer() {
    const char stop = 's';
    // The byte is never received, so [0] stays readable and each later wait, in the handler or in
    // Run, sees the stop too. The sockets are closed after the join because the thread polls them
    // until then.
    static_cast<void>(::send(m_stopPipe[1], &stop, 1, 0));
    m_thread.join();
    CloseSocket(m_listenFd);
    CloseSocket(m_stopPipe[0]);
    CloseSocket(m_stopPipe[1]);
}

std::vector<std::string> TestHttpServer::Heads() const {
    const std::lock_guard lock(m_mutex);
    return m_heads;
}

void TestHttpServer::Run() {
    while (WaitReady(m_listenFd, POLLIN, m_stopPipe[0], kForever)) {
        const int fd = Accept(m_listenFd);
        if (fd < 0)
            continue;
        // Counted before the head is read, so a client that leaves without sending one shows in
        // Connections() but not in Heads().
        ++m_connections;
        Serve(fd);
        CloseSocket(fd);
    }
}

void TestHttpServer::Serve(int fd) {
    std::string head = ReadHead(fd, m_stopPipe[0]);
    if (head.empty())
        return;
    {
        // Recorded before the handler answers, so a client holding its response finds its head in
        // Heads(). The lock is released before the handler runs.
        const std::lock_guard lock(m_mutex);
        m_heads.push_back(head);
    }
    TestConnection connection(fd, m_stopPipe[0], std::move(head));
    m_handler(connection);
}

std::string HttpResponse(int status, std::string_view body, std::string_view extraHeaders) {
    std::string response = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
    response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    response += "Connection: close\r\n";
    response += extraHeaders;
    response += "\r\n";
    response += body;
    return response;
}

std::string ChunkedHead() {
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
}

std::string ChunkedPiece(std::string_view data) {
    char size[32];
    // The size is in hex: 10 bytes of data are announced as "a". No data gives "0" and a blank
    // line, which ends the body.
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + std::string(data) + "\r\n";
}

std::uint16_t UnusedPort() {
    std::uint16_t port = 0;
    CloseSocket(ListenOnLoopback(port));
    return port;
}

std::string PatternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    // Steps of 7 repeat every 26 bytes, and i / 251 shifts the letter once more every 251 bytes,
    // so the pattern repeats after 26 * 251 = 6526 bytes. Offset 1 gives 'h'; offset 251 gives 'q'
    // (1758 % 26 = 16).
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

} // namespace brackenfold::test
