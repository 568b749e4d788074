#pragma once

#include "certstore/posix/CertFileReader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brackenfold {

// Fills a buffer with the next bytes of a file: the count read, 0 at its end, or nullopt
// when the read failed.
using ByteSource = std::function<std::optional<std::size_t>(std::uint8_t* data, std::size_t size)>;

struct CertFileStreamLimits {
    std::size_t chunkBytes = 128 * 1024; // asked of the source at a time
    // A PEM piece (a block and whatever follows it up to the next block) is held whole only
    // up to this size; a block that does not end within it is passed over.
    std::size_t maxPieceBytes = 1024 * 1024;
};

// The certificates of one file, as CertFileReader finds them in the whole file, read from
// a stream so that a large bundle is never held whole. Every block starts at a line that
// starts with "-----BEGIN ", so the text is cut before each such line into pieces that each
// hold at most one block, and only the piece being read is kept. A file that starts like a
// DER encoding is read whole: it holds a single certificate.
class CertFileStream {
public:
    explicit CertFileStream(CertFileStreamLimits limits = {}) : m_limits(limits) {}

    void Start(ByteSource source);
    // The next certificate; block.der is valid until the next call. False at the end of the
    // file or once a read failed.
    [[nodiscard]] bool Next(CertBlock& block);
    [[nodiscard]] bool Failed() const { return m_failed; }
    // Lets go of the source, which may refer to what ends with the file's reading.
    void Finish() {
        m_source = nullptr;
        m_pieceOpen = false;
        m_atEnd = true;
        m_begin = m_filled;
    }

private:
    [[nodiscard]] bool ReadMore();
    [[nodiscard]] bool ReadWhole();
    [[nodiscard]] bool NextPiece();
    [[nodiscard]] std::optional<std::size_t> FindPieceEnd();
    void OpenPiece(std::size_t end);
    [[nodiscard]] bool CutOversizedPiece();

    CertFileStreamLimits m_limits;
    ByteSource m_source;
    CertFileReader m_reader;
    std::vector<std::uint8_t> m_buffer; // reused from file to file
    std::uint64_t m_bufferOffset = 0;   // of m_buffer[0] in the file
    std::size_t m_begin = 0;            // of the piece not yet read, in m_buffer
    std::size_t m_filled = 0;
    std::size_t m_searchFrom = 0; // where the next piece's start may be
    std::uint64_t m_pieceOffset = 0;
    bool m_pieceOpen = false;
    bool m_skipping = false; // the rest of an oversized piece: it holds no block
    bool m_atEnd = false;
    bool m_failed = false;
};

} // namespace brackenfold
