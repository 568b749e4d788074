/*
 * Runs one HTTP GET on a multi handle of its own and without a thread: the transfer moves only
 * while a call such as Send or Read sits in Drive. libcurl's callbacks run inside those calls and
 * fill m_chunk, or set m_paused while the last chunk is unread; the next read that finds no chunk
 * resumes the transfer. The order is Create, Send, Receive, then reads, and everything after Send
 * fails at once until m_sent is set. The first result given to Finish ends the request for good.
 */
#include "update/CurlRequest.h"

#include <algorithm>
#include <cstring>

namespace brackenfold {

namespace {

// How often a waiting call looks at the cancel flag and the idle clock.
constexpr std::chrono::milliseconds kPollInterval{100};
constexpr long kMaxRedirects = 10;
// Redirects may lead to http or https only, never to files or other schemes.
constexpr const char* kAllowedProtocols = "http,https";

// A header given without a value makes libcurl leave out its own default ("Accept: */*").
constexpr const char* kNoAcceptHeader = "Accept:";
constexpr const char* kRefreshHeaders[] = {"Pragma: no-cache", "Cache-Control: no-cache"};

UniqueCurlSlist BuildHeaders(bool refresh) {
    UniqueCurlSlist list(curl_slist_append(nullptr, kNoAcceptHeader));
    if (!list || !refresh)
        return list;
    for (const char* header : kRefreshHeaders) {
        // Appending to a list keeps its head; null means nothing was appended.
        if (!curl_slist_append(list.get(), header))
            return nullptr;
    }
    return list;
}

} // namespace

CurlRequest::CurlRequest(const Settings& settings)
    : m_cancel(*settings.cancel), m_limits(settings.limits) {}

// The easy handle must leave the multi handle before either is cleaned up, which happens right
// after this body.
CurlRequest::~CurlRequest() {
    if (m_attached)
        curl_multi_remove_handle(m_multi.get(), m_easy.get());
}

std::unique_ptr<CurlRequest> CurlRequest::Create(const Settings& settings) {
    auto request = std::make_unique<CurlRequest>(settings);
    if (!request->Configure(settings))
        return nullptr;
    return request;
}

bool CurlRequest::Configure(const Settings& settings) {
    m_url.reset(curl_url());
    m_headers = BuildHeaders(settings.refresh);
    m_multi.reset(curl_multi_init());
    m_easy.reset(curl_easy_init());
    // The order of the tests matters: curl_url_set is reached only with a live URL handle.
    if (!m_url || !m_headers || !m_multi || !m_easy ||
        curl_url_set(m_url.get(), CURLUPART_URL, settings.url.c_str(), 0) != CURLUE_OK)
        return false;
    CURL* easy = m_easy.get();
    // A refused option does not stop the later ones; the check at the end turns a single refusal
    // into a failed Create. The callbacks get this as their data, so the object must stay at one
    // address.
    const CURLcode results[] = {
        curl_easy_setopt(easy, CURLOPT_CURLU, m_url.get()),
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L),
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)),
        curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.userAgent.c_str()),
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers.get()),
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L),
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects),
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols),
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols),
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(m_limits.connectTimeout.count())),
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L),
        // Cancelling must not wait for a name lookup that hangs.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L),
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlRequest::OnBody),
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this),
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlRequest::OnHeader),
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this),
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlRequest::OnProgress),
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this),
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L),
    };
    // Room for the largest piece libcurl passes to OnBody, so that its assign need not allocate
    // inside a C callback.
    m_chunk.reserve(CURL_MAX_WRITE_SIZE);
    return std::all_of(std::begin(results), std::end(results),
                       [](CURLcode code) { return code == CURLE_OK; });
}

bool CurlRequest::Send() {
    // A repeated Send neither adds the handle again nor restarts the deadline.
    if (!m_attached) {
        if (curl_multi_add_handle(m_multi.get(), m_easy.get()) != CURLM_OK)
            return false;
        m_attached = true;
        m_deadline = Clock::now() + m_limits.totalTimeout;
    }
    Drive([this] { return m_sent; });
    return m_sent;
}

bool CurlRequest::Receive() {
    if (!m_sent)
        return false;
    Drive([this] { return HasChunk(); });
    // Drive comes back with a chunk or with m_done set, so without a chunk CURLE_OK is a real
    // result here and not the initial value: an empty body still counts as a response.
    return HasChunk() || m_result == CURLE_OK;
}

bool CurlRequest::QueryAvailable(std::uint32_t& available) {
    available = 0;
    if (!WaitForChunk())
        return false;
    // A chunk of 16000 bytes with 4096 read gives 11904. At the end of the body this is 0, and the
    // call still succeeds.
    available = static_cast<std::uint32_t>(m_chunk.size() - m_chunkOffset);
    return true;
}

bool CurlRequest::Read(std::span<char> buffer, std::uint32_t& bytesRead) {
    bytesRead = 0;
    if (!WaitForChunk())
        return false;
    // A read never crosses into the next chunk: with 1000 bytes left and a buffer of 4096, it
    // returns 1000.
    const std::size_t count = std::min(buffer.size(), m_chunk.size() - m_chunkOffset);
    std::memcpy(buffer.data(), m_chunk.data() + m_chunkOffset, count);
    m_chunkOffset += count;
    bytesRead = static_cast<std::uint32_t>(count);
    return true;
}

// True with a chunk to hand out, or at the regular end of the body.
bool CurlRequest::WaitForChunk() {
    if (!m_sent)
        return false;
    if (!HasChunk() && !m_done) {
        if (m_paused) {
            // Cleared before the call, because libcurl may run OnBody inside it and pause again;
            // clearing it afterwards would lose that pause, and the transfer would stall until a
            // limit ran out.
            m_paused = false;
            // Hands over the data libcurl held back while paused, through OnBody.
            if (curl_easy_pause(m_easy.get(), CURLPAUSE_CONT) != CURLE_OK)
                Finish(CURLE_RECV_ERROR);
        }
        Drive([this] { return HasChunk(); });
    }
    // A chunk that came in before a failure is still handed out; the failure shows once it is used
    // up.
    return HasChunk() || m_result == CURLE_OK;
}

template <typename Ready> void CurlRequest::Drive(Ready ready) {
    // Time the caller spends between two calls does not count as idle, though it does count
    // towards m_deadline.
    m_lastActivity = Clock::now();
    while (!m_done && !ready()) {
        if (m_cancel) {
            Finish(CURLE_ABORTED_BY_CALLBACK);
            return;
        }
        int running = 0;
        if (curl_multi_perform(m_multi.get(), &running) != CURLM_OK) {
            Finish(CURLE_RECV_ERROR);
            return;
        }
        CollectResult();
        // Must follow CollectResult, since it also looks at m_done and m_result.
        NoteSent();
        // Tested before the clocks, so data that arrived in this turn wins over a limit that has
        // just run out.
        if (m_done || ready())
            return;
        const auto now = Clock::now();
        const auto idle = now - m_lastActivity;
        if (now >= m_deadline || (m_sent && idle >= m_limits.idleTimeout)) {
            Finish(CURLE_OPERATION_TIMEDOUT);
            return;
        }
        // Sleeps no longer than the nearest limit: with 40 ms left to the deadline, 40 ms rather
        // than the full interval.
        Clock::duration wait = std::min<Clock::duration>(kPollInterval, m_deadline - now);
        if (m_sent)
            wait = std::min<Clock::duration>(wait, m_limits.idleTimeout - idle);
        // Rounded up, as 0.3 ms cut down to 0 would make the poll return at once and the loop spin
        // until the limit passed.
        const auto waitMs = std::max(std::chrono::ceil<std::chrono::milliseconds>(wait),
                                     std::chrono::milliseconds(1));
        // Returns early when a socket is ready, so the interval does not slow down a running
        // transfer.
        curl_multi_poll(m_multi.get(), nullptr, 0, static_cast<int>(waitMs.count()), nullptr);
    }
}

void CurlRequest::CollectResult() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy.get())
            Finish(message->data.result);
    }
}

// The idle clock starts once the connection stands: until then the connect time-out rules.
void CurlRequest::NoteSent() {
    if (m_sent)
        return;
    curl_off_t pretransfer = 0;
    curl_easy_getinfo(m_easy.get(), CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    // The pretransfer time stays 0 until libcurl is ready to send; a clean finish counts as sent
    // whatever it reads. A transfer that failed after that point is also marked sent, and Receive
    // then reports the failure.
    if (pretransfer > 0 || (m_done && m_result == CURLE_OK)) {
        m_sent = true;
        m_lastActivity = Clock::now();
    }
}

std::string CurlRequest::FailureText() const {
    if (!m_done || m_result == CURLE_OK)
        return {};
    return curl_easy_strerror(m_result);
}

void CurlRequest::Finish(CURLcode result) {
    // Whichever comes first of cancel, time-out and libcurl's own result is the one FailureText
    // describes.
    if (m_done)
        return;
    m_done = true;
    m_result = result;
}

std::size_t CurlRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& request = *static_cast<CurlRequest*>(self);
    // Until the caller has taken the last chunk, libcurl keeps this one and offers it again
    // when the transfer is resumed.
    if (request.HasChunk()) {
        request.m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    const std::size_t length = size * count;
    request.m_chunk.assign(data, data + length);
    request.m_chunkOffset = 0;
    request.m_lastActivity = Clock::now();
    return length;
}

std::size_t CurlRequest::OnHeader(char*, std::size_t size, std::size_t count, void* self) {
    // Headers are not kept, but they show the server is alive and so restart the idle clock.
    static_cast<CurlRequest*>(self)->m_lastActivity = Clock::now();
    return size * count;
}

int CurlRequest::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Non-zero aborts the transfer from inside libcurl, without waiting for the next poll.
    return static_cast<CurlRequest*>(self)->m_cancel ? 1 : 0;
}

} // namespace brackenfold
