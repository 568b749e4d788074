#pragma once

#include "certstore/der/DerWalk.h"

#include <cstdint>
#include <vector>

namespace brackenfold {

// Where one certificate stands in its file, and its DER encoding.
struct CertBlock {
    std::uint64_t offset = 0; // of its PEM block, or 0 for a DER file
    std::uint64_t length = 0; // the whole PEM block with its END line ending, or the DER
    ByteSpan der;             // valid until the next call of Next or Start
};

// The certificates of one file, in file order: a DER file holds one, a PEM file any number
// of "CERTIFICATE", "TRUSTED CERTIFICATE" or "X509 CERTIFICATE" blocks. Blocks of other
// kinds and broken blocks are passed over; the reading goes on after them.
class CertFileReader {
public:
    // The bytes of one file; they must stay in place while this reads them.
    void Start(ByteSpan file);
    // Bytes known to be PEM text: a piece of a file, read without looking for DER.
    void StartPem(ByteSpan text);
    [[nodiscard]] bool Next(CertBlock& block);

private:
    enum class Mode { Der, Pem, Done };

    [[nodiscard]] bool NextPem(CertBlock& block);

    ByteSpan m_file;
    Mode m_mode = Mode::Done;
    std::size_t m_position = 0;
    std::vector<std::uint8_t> m_decoded; // reused from block to block
};

} // namespace brackenfold
