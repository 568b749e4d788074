#include "certstore/posix/CertFileStream.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace brackenfold {

namespace {

// What every piece after the first starts with, the line ending before it included.
constexpr std::string_view kPieceStart = "\n-----BEGIN ";
constexpr std::string_view kBegin = kPieceStart.substr(1);

// text.find(kPieceStart, from), looking for the rare BEGIN rather than the line ending that
// stands on every line.
std::size_t FindPieceStart(std::string_view text, std::size_t from) {
    for (std::size_t at = from + 1; at < text.size();) {
        const std::size_t begin = text.find(kBegin, at);
        if (begin == text.npos)
            break;
        if (text[begin - 1] == '\n')
            return begin - 1;
        at = begin + 1;
    }
    return text.npos;
}

} // namespace

void CertFileStream::Start(ByteSource source) {
    m_source = std::move(source);
    m_bufferOffset = 0;
    m_begin = m_filled = m_searchFrom = 0;
    m_pieceOffset = 0;
    m_pieceOpen = m_skipping = m_atEnd = m_failed = false;
    if (!ReadMore() || m_filled == 0 || m_buffer[0] != kDerSequence)
        return;
    if (!ReadWhole())
        return;
    // The whole file is one piece, judged DER or PEM as a file read at once.
    m_reader.Start(ByteSpan(m_buffer.data(), m_filled));
    m_pieceOpen = true;
    m_begin = m_searchFrom = m_filled;
}

bool CertFileStream::Next(CertBlock& block) {
    while (true) {
        if (m_pieceOpen) {
            if (m_reader.Next(block)) {
                block.offset += m_pieceOffset;
                return true;
            }
            m_pieceOpen = false;
        }
        if (m_failed || !NextPiece())
            return false;
    }
}

bool CertFileStream::ReadMore() {
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_filled - m_begin);
        m_bufferOffset += m_begin;
        m_filled -= m_begin;
        m_searchFrom = m_searchFrom > m_begin ? m_searchFrom - m_begin : 0;
        m_begin = 0;
    }
    if (m_buffer.size() < m_filled + m_limits.chunkBytes)
        m_buffer.resize(m_filled + m_limits.chunkBytes);
    const auto got = m_source(m_buffer.data() + m_filled, m_limits.chunkBytes);
    if (!got) {
        m_failed = true;
        return false;
    }
    m_atEnd = *got == 0;
    m_filled += *got;
    return true;
}

bool CertFileStream::ReadWhole() {
    while (!m_atEnd) {
        if (!ReadMore())
            return false;
    }
    return true;
}

bool CertFileStream::NextPiece() {
    while (true) {
        if (const auto end = FindPieceEnd()) {
            if (!m_skipping) {
                OpenPiece(*end);
                return true;
            }
            m_skipping = false;
            m_begin = *end;
            continue;
        }
        if (m_atEnd) {
            if (m_begin == m_filled || m_skipping) {
                m_begin = m_filled;
                return false;
            }
            OpenPiece(m_filled);
            return true;
        }
        if (m_skipping)
            m_begin = std::max(m_begin, m_searchFrom); // nothing before it starts a piece
        else if (m_filled - m_begin >= m_limits.maxPieceBytes && CutOversizedPiece())
            return true;
        if (!ReadMore())
            return false;
    }
}

std::optional<std::size_t> CertFileStream::FindPieceEnd() {
    const std::size_t from = std::max(m_searchFrom, m_begin);
    const std::string_view text(reinterpret_cast<const char*>(m_buffer.data()), m_filled);
    const std::size_t found = FindPieceStart(text, from);
    if (found != text.npos) {
        m_searchFrom = found + 1;
        return found + 1;
    }
    // A piece start cut by the end of what was read so far is found once more is read.
    const std::size_t tail = kPieceStart.size() - 1;
    m_searchFrom = std::max(from, m_filled > tail ? m_filled - tail : 0);
    return std::nullopt;
}

void CertFileStream::OpenPiece(std::size_t end) {
    m_reader.StartPem(ByteSpan(m_buffer.data() + m_begin, end - m_begin));
    m_pieceOffset = m_bufferOffset + m_begin;
    m_pieceOpen = true;
    m_begin = end;
}

// Reads the first maxPieceBytes of a piece, cut after its last whole line: a block that ends
// there is found as in the whole piece. The rest of the piece is passed over. The cut stays
// before m_searchFrom, where no piece can start.
bool CertFileStream::CutOversizedPiece() {
    m_skipping = true;
    const std::size_t limit = std::min(m_begin + m_limits.maxPieceBytes, m_searchFrom);
    const std::string_view kept(reinterpret_cast<const char*>(m_buffer.data()) + m_begin,
                                limit > m_begin ? limit - m_begin : 0);
    const std::size_t lastLineEnd = kept.rfind('\n');
    if (lastLineEnd == kept.npos)
        return false;
    OpenPiece(m_begin + lastLineEnd + 1);
    return true;
}

} // namespace brackenfold
