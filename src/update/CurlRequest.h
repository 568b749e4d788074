#pragma once

#include "update/CurlHandles.h"
#include "update/HttpTransportLimits.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace brackenfold {

// One GET over libcurl's multi interface, driven only while a caller waits on it. The body
// is handed out in the chunks libcurl receives: the transfer pauses while a chunk is
// unread, so "available" is always what one chunk still holds.
class CurlRequest {
public:
    struct Settings {
        std::string url;
        std::string userAgent;
        bool refresh = false;
        const std::atomic<bool>* cancel = nullptr; // never null
        HttpTransportLimits limits;
    };

    // nullptr when libcurl refuses the address or an option.
    [[nodiscard]] static std::unique_ptr<CurlRequest> Create(const Settings& settings);
    // Use Create: a request is usable only once configured.
    explicit CurlRequest(const Settings& settings);
    ~CurlRequest();
    CurlRequest(const CurlRequest&) = delete;
    CurlRequest& operator=(const CurlRequest&) = delete;

    [[nodiscard]] bool Send();
    [[nodiscard]] bool Receive();
    [[nodiscard]] bool QueryAvailable(std::uint32_t& available);
    [[nodiscard]] bool Read(std::span<char> buffer, std::uint32_t& bytesRead);
    // libcurl's words for how the transfer failed; empty while it has not.
    [[nodiscard]] std::string FailureText() const;

private:
    using Clock = std::chrono::steady_clock;

    [[nodiscard]] bool Configure(const Settings& settings);
    [[nodiscard]] bool HasChunk() const { return m_chunkOffset < m_chunk.size(); }
    [[nodiscard]] bool WaitForChunk();
    template <typename Ready> void Drive(Ready ready);
    void CollectResult();
    void NoteSent();
    void Finish(CURLcode result);

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    const std::atomic<bool>& m_cancel;
    HttpTransportLimits m_limits;
    // Declared before the easy handle, which uses them until it is cleaned up.
    UniqueCurlUrl m_url;
    UniqueCurlSlist m_headers;
    UniqueCurlMulti m_multi;
    UniqueCurlEasy m_easy;
    bool m_attached = false; // the easy handle is in the multi handle
    bool m_sent = false;     // connected and the request on its way
    bool m_paused = false;
    bool m_done = false;
    CURLcode m_result = CURLE_OK;
    std::vector<char> m_chunk;
    std::size_t m_chunkOffset = 0;
    Clock::time_point m_lastActivity;
    Clock::time_point m_deadline; // of the whole request, set when it is first sent
};

} // namespace brackenfold
